/*
 * Encodes channel values as tagged bytes, decodes them again, and builds method calls and answer
 * envelopes from them. A value is one type byte and its payload, written by writeValueImpl and
 * read by Reader::value, both of which recurse through lists and maps. A position shared between
 * reads lets several values follow one another in a buffer. Tags, sizes and padding have to change
 * on both sides together. Malformed input gives an empty optional, and the decoders of whole
 * messages also refuse leftover bytes.
 */
#include "platform/standard_codec.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace quorvex {

namespace StandardMessageCodec {

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 512;

// Appends the value in little-endian order whatever the host's order: the 16-bit 300 (0x012C)
// becomes 2C 01.
template<typename T>
void writeRaw(QByteArray& buffer, T value)
{
    T le = qToLittleEndian(value);
    buffer.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

// Copies the bit pattern rather than converting the number, so negative zero and NaN go through
// writeRaw as they are.
void writeDouble(QByteArray& buffer, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeRaw(buffer, bits);
}

void writeFloat(QByteArray& buffer, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeRaw(buffer, bits);
}

// Sizes below 254 take one byte; 254 and 255 are markers for a 16-bit or 32-bit size that follows.
// So 253 is written as FD, 254 as FE FE 00, and 65536 as FF 00 00 01 00. readSize depends on the
// same limits.
void writeSize(QByteArray& buffer, qsizetype size)
{
    if (size < 254) {
        buffer.append(char(quint8(size)));
    } else if (size <= 0xFFFF) {
        buffer.append(char(254));
        writeRaw(buffer, quint16(size));
    } else {
        buffer.append(char(255));
        writeRaw(buffer, quint32(size));
    }
}

// Pads with zeros to a multiple of the alignment, counted from the start of the buffer and not of
// the value: with 9 bytes written and an alignment of 8, it adds 7. Whatever stands before the
// value therefore changes the padding.
void writeAlignment(QByteArray& buffer, int alignment)
{
    const qsizetype mod = buffer.size() % alignment;
    if (mod != 0)
        buffer.append(alignment - mod, '\0');
}

// Walks forward over the bytes, checking the bounds before each step. The position is the caller's
// own variable, held by reference, so reading can go on after this value. The data is only viewed
// and must outlive the reader.
class Reader {
public:
    Reader(QByteArrayView data, qsizetype& pos) : m_data(data), m_pos(pos) {}

    // Compares with what is left instead of adding n to the position, so a huge n cannot overflow.
    bool has(qsizetype n) const { return n >= 0 && m_pos <= m_data.size() && m_data.size() - m_pos >= n; }

    template<typename T>
    bool read(T& out)
    {
        if (!has(sizeof(T)))
            return false;
        T raw;
        // Copied out because the position need not be aligned in memory for T.
        std::memcpy(&raw, m_data.data() + m_pos, sizeof(T));
        out = qFromLittleEndian(raw);
        m_pos += sizeof(T);
        return true;
    }

    bool readDouble(double& out)
    {
        quint64 bits;
        if (!read(bits))
            return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

    bool readFloat(float& out)
    {
        quint32 bits;
        if (!read(bits))
            return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

    // The counterpart of writeSize: FE 2C 01 gives 300. A wide form holding a small size is
    // accepted too, so FE 05 00 gives 5.
    bool readSize(qsizetype& out)
    {
        quint8 first;
        if (!read(first))
            return false;
        if (first < 254) {
            out = first;
            return true;
        }
        if (first == 254) {
            quint16 size;
            if (!read(size))
                return false;
            out = size;
            return true;
        }
        quint32 size;
        if (!read(size))
            return false;
        out = qsizetype(size);
        return true;
    }

    // Skips the padding of writeAlignment, counting from the start of the data as the writer does.
    // The skipped bytes are not checked for being zero.
    bool align(int alignment)
    {
        const qsizetype mod = m_pos % alignment;
        if (mod == 0)
            return true;
        if (!has(alignment - mod))
            return false;
        m_pos += alignment - mod;
        return true;
    }

    // The result points into the message and is no copy; callers that keep the bytes have to copy
    // or decode them.
    bool readBytes(qsizetype n, QByteArrayView& out)
    {
        if (!has(n))
            return false;
        out = m_data.sliced(m_pos, n);
        m_pos += n;
        return true;
    }

    template<typename T>
    bool readArray(qsizetype count, QList<T>& out)
    {
        // The division guards the multiplication against overflow. The bytes are checked before
        // the reserve, so a false count cannot cause a large allocation: 1000 doubles need 8000
        // bytes still unread.
        if (count > std::numeric_limits<qsizetype>::max() / qsizetype(sizeof(T)) || !has(count * qsizetype(sizeof(T))))
            return false;
        out.reserve(count);
        // The whole array is known to be there, so the reads in this loop cannot fail and their
        // results are not checked.
        for (qsizetype i = 0; i < count; ++i) {
            T v{};
            if constexpr (std::is_same_v<T, double>)
                readDouble(v);
            else if constexpr (std::is_same_v<T, float>)
                readFloat(v);
            else
                read(v);
            out.append(v);
        }
        return true;
    }

    std::optional<ChannelValue> value(int depth);

private:
    QByteArrayView m_data;
    qsizetype& m_pos;
};

// Reads one value with everything inside it. A failure at any depth fails the outermost value too,
// and leaves the position where reading stopped, so a caller must not go on from there.
std::optional<ChannelValue> Reader::value(int depth)
{
    // The outermost value has depth 0: one at depth 512 is still read, one at 513 fails the
    // message.
    if (depth > kMaxDepth)
        return std::nullopt;
    quint8 type;
    if (!read(type))
        return std::nullopt;
    switch (type) {
    case Null:
        return ChannelValue();
    case True:
        return ChannelValue(true);
    case False:
        return ChannelValue(false);
    case Int32: {
        qint32 v;
        if (!read(v))
            return std::nullopt;
        // Widened to 64 bits, so the width used in the message does not show in the decoded value.
        return ChannelValue(qint64(v));
    }
    case Int64: {
        qint64 v;
        if (!read(v))
            return std::nullopt;
        return ChannelValue(v);
    }
    case Float64: {
        double v;
        // The padding stands between the type byte and the number: with the type at position 0,
        // positions 1 to 7 are skipped and the number starts at 8.
        if (!align(8) || !readDouble(v))
            return std::nullopt;
        return ChannelValue(v);
    }
    case String: {
        qsizetype size;
        QByteArrayView bytes;
        if (!readSize(size) || !readBytes(size, bytes))
            return std::nullopt;
        // Stateless makes a character cut off at the end an error instead of a remainder kept for
        // a next call. The conversion runs when the QString is made, so hasError must be asked
        // after that.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        if (utf8.hasError())
            return std::nullopt;
        return ChannelValue(text);
    }
    case Uint8List: {
        qsizetype size;
        QByteArrayView bytes;
        if (!readSize(size) || !readBytes(size, bytes))
            return std::nullopt;
        return ChannelValue::bytes(bytes.toByteArray());
    }
    case Int32List: {
        qsizetype count;
        QList<qint32> values;
        // Count, padding, elements, in the writer's order. The padding is there for an empty list
        // as well.
        if (!readSize(count) || !align(4) || !readArray(count, values))
            return std::nullopt;
        return ChannelValue::int32List(std::move(values));
    }
    case Int64List: {
        qsizetype count;
        QList<qint64> values;
        if (!readSize(count) || !align(8) || !readArray(count, values))
            return std::nullopt;
        return ChannelValue::int64List(std::move(values));
    }
    case Float32List: {
        qsizetype count;
        QList<float> values;
        if (!readSize(count) || !align(4) || !readArray(count, values))
            return std::nullopt;
        return ChannelValue::float32List(std::move(values));
    }
    case Float64List: {
        qsizetype count;
        QList<double> values;
        if (!readSize(count) || !align(8) || !readArray(count, values))
            return std::nullopt;
        return ChannelValue::float64List(std::move(values));
    }
    case List: {
        qsizetype count;
        // Every element takes at least one byte: a larger count is a lie.
        if (!readSize(count) || !has(count))
            return std::nullopt;
        ChannelValue::List values;
        values.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            std::optional<ChannelValue> element = value(depth + 1);
            if (!element)
                return std::nullopt;
            values.append(std::move(*element));
        }
        return ChannelValue::list(std::move(values));
    }
    case Map: {
        qsizetype count;
        // An entry takes at least two bytes, one for the key and one for the value; the halved
        // limit keeps count * 2 from overflowing.
        if (!readSize(count) || count > (std::numeric_limits<qsizetype>::max() / 2) || !has(count * 2))
            return std::nullopt;
        ChannelValue::Map entries;
        entries.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            std::optional<ChannelValue> key = value(depth + 1);
            if (!key)
                return std::nullopt;
            std::optional<ChannelValue> v = value(depth + 1);
            if (!v)
                return std::nullopt;
            // Entries are appended as they come: their order is kept, and a repeated key is
            // neither merged nor refused here.
            entries.append({std::move(*key), std::move(*v)});
        }
        return ChannelValue::map(std::move(entries));
    }
    // An unknown type carries no length to skip by, so nothing after it could be read.
    default:
        return std::nullopt;
    }
}

void writeValueImpl(QByteArray& buffer, const ChannelValue& value)
{
    using Kind = ChannelValue::Kind;
    switch (value.kind()) {
    case Kind::Null:
        buffer.append(char(Null));
        break;
    case Kind::Bool:
        buffer.append(char(value.toBool() ? True : False));
        break;
    case Kind::Int: {
        const qint64 v = value.toInt();
        // The narrowest form that fits: 2147483647 takes 5 bytes with its type, 2147483648 takes
        // 9. Neither is padded, unlike doubles and the typed number lists.
        if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
            buffer.append(char(Int32));
            writeRaw(buffer, qint32(v));
        } else {
            buffer.append(char(Int64));
            writeRaw(buffer, v);
        }
        break;
    }
    case Kind::Double:
        buffer.append(char(Float64));
        writeAlignment(buffer, 8);
        writeDouble(buffer, value.toDouble());
        break;
    case Kind::String: {
        // Converted first because the size counts UTF-8 bytes, not characters: a single é has size
        // 2.
        const QByteArray utf8 = value.toString().toUtf8();
        buffer.append(char(String));
        writeSize(buffer, utf8.size());
        buffer.append(utf8);
        break;
    }
    case Kind::Bytes: {
        const QByteArray bytes = value.toBytes();
        buffer.append(char(Uint8List));
        writeSize(buffer, bytes.size());
        buffer.append(bytes);
        break;
    }
    case Kind::Int32List: {
        const QList<qint32> values = value.toInt32List();
        buffer.append(char(Int32List));
        writeSize(buffer, values.size());
        writeAlignment(buffer, 4);
        for (qint32 v : values)
            writeRaw(buffer, v);
        break;
    }
    case Kind::Int64List: {
        const QList<qint64> values = value.toInt64List();
        buffer.append(char(Int64List));
        writeSize(buffer, values.size());
        writeAlignment(buffer, 8);
        for (qint64 v : values)
            writeRaw(buffer, v);
        break;
    }
    case Kind::Float32List: {
        const QList<float> values = value.toFloat32List();
        buffer.append(char(Float32List));
        writeSize(buffer, values.size());
        writeAlignment(buffer, 4);
        for (float v : values)
            writeFloat(buffer, v);
        break;
    }
    case Kind::Float64List: {
        const QList<double> values = value.toFloat64List();
        buffer.append(char(Float64List));
        writeSize(buffer, values.size());
        writeAlignment(buffer, 8);
        for (double v : values)
            writeDouble(buffer, v);
        break;
    }
    case Kind::List: {
        const ChannelValue::List& values = value.toList();
        buffer.append(char(List));
        writeSize(buffer, values.size());
        for (const ChannelValue& v : values)
            writeValueImpl(buffer, v);
        break;
    }
    case Kind::Map: {
        const ChannelValue::Map& entries = value.toMap();
        buffer.append(char(Map));
        // Counts pairs, not single values; the reader takes two values for each.
        writeSize(buffer, entries.size());
        for (const auto& [k, v] : entries) {
            writeValueImpl(buffer, k);
            writeValueImpl(buffer, v);
        }
        break;
    }
    }
}

} // namespace

void writeValue(QByteArray& buffer, const ChannelValue& value) { writeValueImpl(buffer, value); }

// On success the position stands just behind the value, ready for the next read.
std::optional<ChannelValue> readValue(QByteArrayView buffer, qsizetype& pos)
{
    Reader reader(buffer, pos);
    return reader.value(0);
}

QByteArray encode(const ChannelValue& value)
{
    QByteArray buffer;
    writeValueImpl(buffer, value);
    return buffer;
}

std::optional<ChannelValue> decode(QByteArrayView message)
{
    qsizetype pos = 0;
    std::optional<ChannelValue> value = readValue(message, pos);
    // A valid value with bytes left behind it is refused too. An empty message already fails at
    // the missing type byte.
    if (!value || pos != message.size())
        return std::nullopt;
    return value;
}

} // namespace StandardMessageCodec

namespace StandardMethodCodec {

// Two values back to back, with no tag or count. They must share one buffer: the padding inside
// the arguments depends on the length of the method name before them.
QByteArray encodeMethodCall(const MethodCall& call)
{
    QByteArray buffer;
    StandardMessageCodec::writeValue(buffer, ChannelValue(call.method));
    StandardMessageCodec::writeValue(buffer, call.arguments);
    return buffer;
}

std::optional<MethodCall> decodeMethodCall(QByteArrayView message)
{
    qsizetype pos = 0;
    std::optional<ChannelValue> method = StandardMessageCodec::readValue(message, pos);
    if (!method || !method->isString())
        return std::nullopt;
    std::optional<ChannelValue> arguments = StandardMessageCodec::readValue(message, pos);
    if (!arguments || pos != message.size())
        return std::nullopt;
    return MethodCall{method->toString(), std::move(*arguments)};
}

QByteArray encodeSuccessEnvelope(const ChannelValue& result)
{
    // The tag 0 is in the buffer before the value and so counts for alignment: a double result has
    // its type at 1, padding at 2 to 7 and its number at 8.
    QByteArray buffer(1, '\0');
    StandardMessageCodec::writeValue(buffer, result);
    return buffer;
}

QByteArray encodeErrorEnvelope(const QString& code, const QString& message, const ChannelValue& details)
{
    QByteArray buffer(1, '\1');
    StandardMessageCodec::writeValue(buffer, ChannelValue(code));
    // A null string is sent as Null, an empty but not null one as a string of size 0.
    StandardMessageCodec::writeValue(buffer, message.isNull() ? ChannelValue() : ChannelValue(message));
    StandardMessageCodec::writeValue(buffer, details);
    return buffer;
}

std::optional<MethodEnvelope> decodeEnvelope(QByteArrayView envelope)
{
    if (envelope.isEmpty())
        return std::nullopt;
    // Starts behind the tag but reads from the whole envelope; reading from a slice without the
    // tag would shift the padding.
    qsizetype pos = 1;
    const quint8 tag = quint8(envelope[0]);
    if (tag == 0) {
        std::optional<ChannelValue> value = StandardMessageCodec::readValue(envelope, pos);
        if (!value || pos != envelope.size())
            return std::nullopt;
        MethodEnvelope result;
        result.success = true;
        result.value = std::move(*value);
        return result;
    }
    if (tag != 1)
        return std::nullopt;
    std::optional<ChannelValue> code = StandardMessageCodec::readValue(envelope, pos);
    std::optional<ChannelValue> message;
    std::optional<ChannelValue> details;
    if (code)
        message = StandardMessageCodec::readValue(envelope, pos);
    if (message)
        details = StandardMessageCodec::readValue(envelope, pos);
    // details is read only after code and message were, so testing it covers all three.
    if (!details || !code->isString() || !(message->isNull() || message->isString()))
        return std::nullopt;
    // Newer peers append a stack trace text.
    if (pos != envelope.size()) {
        // The trace is checked for its type and for ending the envelope, then dropped:
        // MethodEnvelope gets only code, message and details.
        std::optional<ChannelValue> trace = StandardMessageCodec::readValue(envelope, pos);
        if (!trace || !(trace->isNull() || trace->isString()) || pos != envelope.size())
            return std::nullopt;
    }
    MethodEnvelope result;
    result.errorCode = code->toString();
    result.errorMessage = message->toString();
    result.errorDetails = std::move(*details);
    return result;
}

} // namespace StandardMethodCodec

} // namespace quorvex
