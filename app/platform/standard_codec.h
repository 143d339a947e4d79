#pragma once

#include "platform/channel_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quorvex {

// The standard binary message codec of the platform channels. Little-endian;
// sizes below 254 take one byte, up to 0xFFFF 254 + two bytes, else 255 + four
// bytes; doubles and 64-bit arrays are aligned to 8 bytes and 32-bit arrays to 4,
// counted from the start of the message.
namespace StandardMessageCodec {

enum Type : quint8 {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    LargeInt = 5, // older peers only; not accepted
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

QByteArray encode(const ChannelValue& value);
// Nothing for malformed input (truncated, unknown type byte, bad UTF-8, bytes left over).
std::optional<ChannelValue> decode(QByteArrayView message);

// Building blocks for the method codec, which puts several values in one message.
void writeValue(QByteArray& buffer, const ChannelValue& value);
// Reads one value at `pos` and advances it; nothing when the input is malformed.
std::optional<ChannelValue> readValue(QByteArrayView buffer, qsizetype& pos);

} // namespace StandardMessageCodec

struct MethodCall {
    QString method;
    ChannelValue arguments;
};

// A decoded answer envelope. An empty answer means the handler does not
// implement the method; no answer at all means the channel has no handler.
struct MethodEnvelope {
    bool success = false;
    ChannelValue value; // the result when success
    QString errorCode;
    QString errorMessage;
    ChannelValue errorDetails;
};

// The standard method codec: a call is the method name then the arguments; an
// answer is 0 then the result, or 1 then code, message, details (and a stack trace).
namespace StandardMethodCodec {

QByteArray encodeMethodCall(const MethodCall& call);
std::optional<MethodCall> decodeMethodCall(QByteArrayView message);

QByteArray encodeSuccessEnvelope(const ChannelValue& result);
QByteArray encodeErrorEnvelope(const QString& code, const QString& message = QString(),
                               const ChannelValue& details = ChannelValue());
// Nothing for an empty or malformed envelope.
std::optional<MethodEnvelope> decodeEnvelope(QByteArrayView envelope);

} // namespace StandardMethodCodec

} // namespace quorvex
