#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace quorvex::sip {

// One ";name=value" parameter; a parameter without "=" has no value.
struct SipParam {
    QByteArray name;
    std::optional<QByteArray> value;
};
using SipParams = QList<SipParam>;

// Parameter names compare without regard to case.
std::optional<QByteArray> paramValue(const SipParams& params, QByteArrayView name);
bool hasParam(const SipParams& params, QByteArrayView name);
void setParam(SipParams& params, const QByteArray& name, std::optional<QByteArray> value);
QByteArray paramsToString(const SipParams& params);

// A SIP or SIPS URI split into its parts; any other scheme is kept opaque.
struct SipUri {
    QByteArray scheme;                  // lower case
    QByteArray user;                    // as written (escapes kept)
    std::optional<QByteArray> password;
    QByteArray host;
    int port = 0;                       // 0: none given
    SipParams params;
    QByteArray headers;                 // raw text after "?"
    QByteArray opaque;                  // other schemes: everything after "scheme:"

    bool isSip() const { return scheme == "sip" || scheme == "sips"; }
    QByteArray toString() const;
    // Strict: no white space, escapes checked. Returns nothing with `error` set.
    static std::optional<SipUri> parse(QByteArrayView text, QString* error = nullptr);
};

// A name-addr ("Name" <uri>;params) or bare URI (uri;params) header value.
struct SipNameAddr {
    QByteArray displayName;  // unquoted text; empty when none
    SipUri uri;
    SipParams params;        // header parameters (tag, expires, q ...)

    std::optional<QByteArray> tag() const { return paramValue(params, "tag"); }
    QByteArray toString() const;  // always in name-addr form
    static std::optional<SipNameAddr> parse(QByteArrayView text, QString* error = nullptr);
};

// One Via entry.
struct SipVia {
    QByteArray protocolName = "SIP";
    QByteArray protocolVersion = "2.0";
    QByteArray transport;
    QByteArray host;
    int port = 0;
    SipParams params;

    QByteArray branch() const { return paramValue(params, "branch").value_or(QByteArray()); }
    QByteArray toString() const;
    static std::optional<SipVia> parse(QByteArrayView text, QString* error = nullptr);
};

struct SipCSeq {
    quint32 number = 0;
    QByteArray method;
    static std::optional<SipCSeq> parse(QByteArrayView text, QString* error = nullptr);
};

// One header line. `raw` is the value exactly as received (folds kept) and is what
// the serializer writes, so headers nobody touched go out byte for byte.
struct SipHeader {
    QByteArray name;   // as written
    QByteArray raw;
    QByteArray value() const;  // folds turned into single spaces, trimmed
};

// The full name of a header given in its compact or full form, lower case.
QByteArray canonicalHeaderName(QByteArrayView name);
// Headers whose values are comma-separated lists.
bool isListHeader(QByteArrayView canonicalName);
// Splits a list value at commas outside quotes and angle brackets.
QList<QByteArray> splitHeaderList(QByteArrayView value);

// A request or a response, built as a value and serialized for sending.
class SipMessage {
public:
    static SipMessage request(const QByteArray& method, const SipUri& uri);
    static SipMessage response(int code, const QByteArray& reason);

    bool isRequest() const { return m_isRequest; }
    bool isResponse() const { return !m_isRequest; }

    QByteArray method;       // requests
    SipUri requestUri;       // requests
    int statusCode = 0;      // responses
    QByteArray reasonPhrase; // responses
    QByteArray version = "SIP/2.0";
    QList<SipHeader> headers;
    QByteArray body;

    // Header access by full or compact name, case-insensitive.
    std::optional<QByteArray> header(QByteArrayView name) const;
    // Every value of the header: all its lines, list headers split at commas.
    QList<QByteArray> headerValues(QByteArrayView name) const;
    int headerCount(QByteArrayView name) const;
    void addHeader(const QByteArray& name, const QByteArray& value);
    // Replaces the first line of the header and drops the others; appends when absent.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(QByteArrayView name);
    // Puts the header before every other line of it (Via, Route).
    void prependHeader(const QByteArray& name, const QByteArray& value);

    // Typed views of the headers every message carries. They parse on demand.
    QByteArray callId() const { return header("call-id").value_or(QByteArray()); }
    std::optional<SipCSeq> cseq() const;
    std::optional<SipVia> topVia() const;
    std::optional<SipNameAddr> from() const;
    std::optional<SipNameAddr> to() const;
    QList<SipNameAddr> contacts() const;

    // The wire form; Content-Length always matches the body.
    QByteArray serialize() const;

private:
    bool m_isRequest = true;
    friend class SipParser;
};

// Builds a random token of `length` letters and digits (tags, branches, Call-IDs).
QByteArray randomToken(int length);
// Escapes a display name for a quoted string.
QByteArray quoteString(QByteArrayView text);

} // namespace quorvex::sip
