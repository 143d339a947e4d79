#pragma once

#include "sip/sip_message.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quorvex::sip {

// Either a message or the reason it was refused.
struct SipParseResult {
    std::optional<SipMessage> message;
    QString error;
    explicit operator bool() const { return message.has_value(); }
};

// What a well-formed message still lacks before a user agent may act on it:
// the response to send (requests) or a reason to drop it (responses).
struct SipCheckFailure {
    int statusCode = 400;
    QByteArray reasonPhrase;
    QList<QByteArray> unsupported;  // for 420
    QByteArray accept;              // for 415: the body types taken
};

// Parses one SIP message (one WebSocket frame). Never reads past `data`; refuses a
// malformed start line, header or Content-Length with a reason.
class SipParser {
public:
    static SipParseResult parse(QByteArrayView data);
    // Checks a parsed message: version, the mandatory headers once each, CSeq against
    // the method, Request-URI scheme, Require, the body type of INVITE and whether its
    // Accept takes the SDP of our answer.
    static std::optional<SipCheckFailure> check(const SipMessage& message);
    // The answer to a request that `parse` refused, when enough of it reads to send one
    // (a start line that is no status line, and a Via): 400 with its Via, From, To
    // (tagged with `toTag`), Call-ID and CSeq lines as they came. Nothing for a response.
    static std::optional<SipMessage> badRequestAnswer(QByteArrayView data, const QByteArray& toTag);
};

// Shared grammar helpers.
bool isTokenChar(char c);
bool isToken(QByteArrayView text);

} // namespace quorvex::sip
