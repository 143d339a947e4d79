/*
 * Holds a SIP message as an ordered list of headers plus a body, and converts its parts back to
 * wire text. Lookups compare canonical names, so compact and long spellings reach the same header.
 * Typed accessors such as from() and topVia() parse the stored text at each call and keep no
 * cache, so they reflect edits to the headers at once. Order is preserved throughout because Via
 * and Route depend on it.
 */
#include "sip/sip_message.h"

#include <QRandomGenerator>

#include <array>

namespace quorvex::sip {

namespace {

bool equalsNoCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray uriHostPort(const QByteArray& host, int port)
{
    QByteArray out = host;
    if (port > 0)
        out += ':' + QByteArray::number(port);
    return out;
}

} // namespace

// A parameter without a value, such as ";lr", gives an empty array, while an absent one gives
// nothing. The first match wins.
std::optional<QByteArray> paramValue(const SipParams& params, QByteArrayView name)
{
    for (const auto& p : params)
        if (equalsNoCase(p.name, name))
            return p.value.value_or(QByteArray());
    return std::nullopt;
}

bool hasParam(const SipParams& params, QByteArrayView name)
{
    for (const auto& p : params)
        if (equalsNoCase(p.name, name))
            return true;
    return false;
}

// An existing parameter keeps its position and spelling. Passing no value turns it into a bare
// flag, which paramsToString writes without '='.
void setParam(SipParams& params, const QByteArray& name, std::optional<QByteArray> value)
{
    for (auto& p : params)
        if (equalsNoCase(p.name, name)) {
            p.value = std::move(value);
            return;
        }
    params.append({name, std::move(value)});
}

QByteArray paramsToString(const SipParams& params)
{
    QByteArray out;
    for (const auto& p : params) {
        out += ';' + p.name;
        if (p.value)
            out += '=' + *p.value;
    }
    return out;
}

QByteArray SipUri::toString() const
{
    // Other schemes are kept as one opaque text, so the user, host and parameter fields play no
    // part.
    if (!isSip())
        return scheme + ':' + opaque;
    QByteArray out = scheme + ':';
    if (!user.isEmpty()) {
        out += user;
        if (password)
            out += ':' + *password;
        out += '@';
    }
    out += uriHostPort(host, port);
    out += paramsToString(params);
    if (!headers.isEmpty())
        out += '?' + headers;
    return out;
}

QByteArray SipNameAddr::toString() const
{
    QByteArray out;
    if (!displayName.isEmpty())
        out += quoteString(displayName) + ' ';
    // The brackets are written even when not strictly needed: without them, the parameters that
    // follow could be read as the URI's own.
    out += '<' + uri.toString() + '>';
    out += paramsToString(params);
    return out;
}

QByteArray SipVia::toString() const
{
    return protocolName + '/' + protocolVersion + '/' + transport + ' ' + uriHostPort(host, port)
        + paramsToString(params);
}

// Unfolds the raw text for readers; the raw field itself is unchanged and is what serialize
// writes.
QByteArray SipHeader::value() const
{
    if (!raw.contains('\n'))
        return raw.trimmed();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            // A fold: CRLF and the white space after it become one space.
            i += 2;
            while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
                ++i;
            // Steps back one because the loop increments again. "a\r\n  b" thus becomes "a b" with
            // the b kept.
            --i;
            out += ' ';
            continue;
        }
        out += raw[i];
    }
    return out.trimmed();
}

// Every name comparison on headers goes through here, so "i", "Call-ID" and "CALL-ID" are equal. A
// single letter without a known long form stays as it is.
QByteArray canonicalHeaderName(QByteArrayView name)
{
    QByteArray lower = name.toByteArray().toLower();
    if (lower.size() != 1)
        return lower;
    switch (lower[0]) {
    case 'i': return "call-id";
    case 'm': return "contact";
    case 'e': return "content-encoding";
    case 'l': return "content-length";
    case 'c': return "content-type";
    case 'f': return "from";
    case 's': return "subject";
    case 'k': return "supported";
    case 't': return "to";
    case 'v': return "via";
    case 'o': return "event";
    case 'r': return "refer-to";
    case 'b': return "referred-by";
    case 'u': return "allow-events";
    case 'x': return "session-expires";
    case 'a': return "accept-contact";
    case 'j': return "reject-contact";
    case 'd': return "request-disposition";
    case 'y': return "identity";
    case 'n': return "identity-info";
    default: return lower;
    }
}

// Expects a name already canonicalized. Headers such as WWW-Authenticate must stay out of this
// table, because their commas separate parameters of one value.
bool isListHeader(QByteArrayView canonicalName)
{
    static const std::array<QByteArrayView, 19> kLists = {
        "via", "contact", "route", "record-route", "accept", "accept-encoding", "accept-language",
        "allow", "supported", "require", "proxy-require", "unsupported", "allow-events",
        "content-encoding", "in-reply-to", "path", "service-route", "accept-contact", "reject-contact"};
    for (auto n : kLists)
        if (n == canonicalName)
            return true;
    return false;
}

// Commas inside quotes or angle brackets do not split: "Doe, J" <sip:a>, <sip:b> gives two items
// when the name is quoted. An empty input gives one empty item, not an empty list.
QList<QByteArray> splitHeaderList(QByteArrayView value)
{
    QList<QByteArray> out;
    bool inQuote = false;
    bool inAngle = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (inQuote) {
            // Skips the escaped character, so \" does not end the quoted string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inQuote = false;
            continue;
        }
        if (c == '"')
            inQuote = true;
        else if (c == '<')
            inAngle = true;
        else if (c == '>')
            inAngle = false;
        else if (c == ',' && !inAngle) {
            out.append(value.sliced(start, i - start).toByteArray().trimmed());
            start = i + 1;
        }
    }
    out.append(value.sliced(start).toByteArray().trimmed());
    return out;
}

SipMessage SipMessage::request(const QByteArray& method, const SipUri& uri)
{
    SipMessage m;
    m.m_isRequest = true;
    m.method = method;
    m.requestUri = uri;
    return m;
}

SipMessage SipMessage::response(int code, const QByteArray& reason)
{
    SipMessage m;
    m.m_isRequest = false;
    m.statusCode = code;
    m.reasonPhrase = reason;
    return m;
}

// Returns the first matching line whole, even for list headers; headerValues is the one that
// splits.
std::optional<QByteArray> SipMessage::header(QByteArrayView name) const
{
    const QByteArray wanted = canonicalHeaderName(name);
    for (const auto& h : headers)
        if (canonicalHeaderName(h.name) == wanted)
            return h.value();
    return std::nullopt;
}

// Flattens repeated lines and comma lists into one sequence, top to bottom: "Via: a, b" followed
// by "Via: c" gives a, b, c.
QList<QByteArray> SipMessage::headerValues(QByteArrayView name) const
{
    const QByteArray wanted = canonicalHeaderName(name);
    const bool list = isListHeader(wanted);
    QList<QByteArray> out;
    for (const auto& h : headers) {
        if (canonicalHeaderName(h.name) != wanted)
            continue;
        if (list)
            out.append(splitHeaderList(h.value()));
        else
            out.append(h.value());
    }
    return out;
}

// Counts header lines, not values, so two contacts on one line count as one.
int SipMessage::headerCount(QByteArrayView name) const
{
    const QByteArray wanted = canonicalHeaderName(name);
    int n = 0;
    for (const auto& h : headers)
        if (canonicalHeaderName(h.name) == wanted)
            ++n;
    return n;
}

void SipMessage::addHeader(const QByteArray& name, const QByteArray& value) { headers.append({name, value}); }

// The first match is replaced in place and later duplicates are dropped, leaving exactly one.
void SipMessage::setHeader(const QByteArray& name, const QByteArray& value)
{
    const QByteArray wanted = canonicalHeaderName(name);
    bool replaced = false;
    for (qsizetype i = 0; i < headers.size();) {
        if (canonicalHeaderName(headers[i].name) == wanted) {
            if (!replaced) {
                headers[i] = {name, value};
                replaced = true;
            } else {
                headers.removeAt(i);
                // The next header has moved into slot i, so the index must not advance.
                continue;
            }
        }
        ++i;
    }
    if (!replaced)
        headers.append({name, value});
}

void SipMessage::removeHeader(QByteArrayView name)
{
    const QByteArray wanted = canonicalHeaderName(name);
    headers.removeIf([&](const SipHeader& h) { return canonicalHeaderName(h.name) == wanted; });
}

// Inserting above the first header of the same name makes the new value the one topVia finds,
// without moving it over unrelated headers.
void SipMessage::prependHeader(const QByteArray& name, const QByteArray& value)
{
    const QByteArray wanted = canonicalHeaderName(name);
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (canonicalHeaderName(headers[i].name) == wanted) {
            headers.insert(i, {name, value});
            return;
        }
    headers.append({name, value});
}

std::optional<SipCSeq> SipMessage::cseq() const
{
    const auto v = header("cseq");
    if (!v)
        return std::nullopt;
    return SipCSeq::parse(*v);
}

std::optional<SipVia> SipMessage::topVia() const
{
    const auto vias = headerValues("via");
    if (vias.isEmpty())
        return std::nullopt;
    return SipVia::parse(vias.first());
}

std::optional<SipNameAddr> SipMessage::from() const
{
    const auto v = header("from");
    if (!v)
        return std::nullopt;
    return SipNameAddr::parse(*v);
}

std::optional<SipNameAddr> SipMessage::to() const
{
    const auto v = header("to");
    if (!v)
        return std::nullopt;
    return SipNameAddr::parse(*v);
}

// Values that do not parse are skipped, so the result can be shorter than headerValues("contact").
QList<SipNameAddr> SipMessage::contacts() const
{
    QList<SipNameAddr> out;
    for (const auto& v : headerValues("contact"))
        if (auto na = SipNameAddr::parse(v))
            out.append(*na);
    return out;
}

QByteArray SipMessage::serialize() const
{
    QByteArray out;
    out.reserve(512 + body.size());
    if (m_isRequest)
        out += method + ' ' + requestUri.toString() + ' ' + version + "\r\n";
    else
        out += version + ' ' + QByteArray::number(statusCode) + ' ' + reasonPhrase + "\r\n";
    for (const auto& h : headers) {
        // A stored Content-Length is ignored and the real body size written at the end, so
        // changing the body cannot leave a wrong length.
        if (canonicalHeaderName(h.name) == "content-length")
            continue;
        out += h.name + ": " + h.raw + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

QByteArray randomToken(int length)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(length, Qt::Uninitialized);
    auto* rng = QRandomGenerator::system();
    // The upper bound is exclusive and the array's closing null is subtracted, so the index runs
    // from 0 to 35.
    for (int i = 0; i < length; ++i)
        out[i] = kAlphabet[rng->bounded(int(sizeof(kAlphabet) - 1))];
    return out;
}

QByteArray quoteString(QByteArrayView text)
{
    QByteArray out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Line breaks are dropped, not escaped, because they would end the header line and let the
        // rest pass as a new header.
        if (c == '\r' || c == '\n')
            continue;
        out += c;
    }
    out += '"';
    return out;
}

} // namespace quorvex::sip
