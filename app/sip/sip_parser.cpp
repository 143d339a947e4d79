/*
 * Turns the raw bytes of one SIP frame into a SipMessage, judges a parsed message against protocol
 * rules, and builds a 400 answer for a request that could not be parsed. SipParser::parse
 * separates head and body, reads the start line, then runs every header through checkHeader, which
 * calls the typed parsers; the first failure ends the parse with an error text. The name-addr, Via
 * and CSeq parsers walk their text with a Scanner, and no state survives between calls.
 * SipParser::check works on the finished message, while badRequestAnswer rescans the bytes more
 * leniently, since a refused frame yields no message.
 */
#include "sip/sip_parser.h"

#include <algorithm>
#include <array>
#include <limits>

namespace quorvex::sip {

namespace {

// Plain ASCII ranges, independent of the locale, so bytes from 0x80 up fail this and the other
// character classes built on it.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isWsp(char c) { return c == ' ' || c == '\t'; }
bool isMark(char c)
{
    return c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}
bool isUnreserved(char c) { return isAlnum(c) || isMark(c); }

// Stores the text if the caller asked for one and returns false, so bool functions can write
// "return fail(...)". Functions returning an optional call it as a statement and then return
// nullopt themselves.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Checks that every character is allowed or a valid %XX escape.
template <typename Allowed>
bool checkEscaped(QByteArrayView text, Allowed allowed)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // The index i + 2 must exist before the digits are read. In "a%4" the "%" is at 1 and
            // 3 >= 3, so the cut-off escape is refused without reading past the end.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            // Steps over the two hex digits and the loop's ++i moves on to the next character: for
            // "%41b", i goes 0, 2, 3. The "%" itself is therefore never offered to `allowed`.
            i += 2;
            continue;
        }
        if (!allowed(c))
            return false;
    }
    return true;
}

// Reads unsigned decimal digits only: empty text, a sign or a space is refused. `out` is written
// only on success, so a caller's default survives a failure.
bool parseNumber(QByteArrayView text, quint64 max, quint64& out)
{
    if (text.isEmpty())
        return false;
    quint64 v = 0;
    for (char c : text) {
        if (!isDigit(c))
            return false;
        v = v * 10 + quint64(c - '0');
        // Testing after each digit keeps v at or below max before the next multiplication. With
        // the limits used here, at most 32 bits wide, v * 10 + 9 cannot overflow 64 bits however
        // long the digit string is.
        if (v > max)
            return false;
    }
    out = v;
    return true;
}

// Splits "host", "host:port" or "[v6]:port". For "[::1]:5060" the host is "[::1]", brackets kept,
// and the port 5060; without a port, `port` becomes 0.
bool parseHostPort(QByteArrayView text, QByteArray& host, int& port, QString* error)
{
    if (text.isEmpty())
        return fail(error, QStringLiteral("empty host"));
    qsizetype hostEnd = 0;
    // Brackets must be handled first, because the colons inside an IPv6 reference would otherwise
    // be taken for the port separator.
    if (text[0] == '[') {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return fail(error, QStringLiteral("unterminated IPv6 reference"));
        // Only the characters are checked, not the grouping of the address; "." is let through for
        // forms ending in a dotted IPv4 address.
        for (qsizetype i = 1; i < close; ++i)
            if (!isHex(text[i]) && text[i] != ':' && text[i] != '.')
                return fail(error, QStringLiteral("bad IPv6 reference"));
        hostEnd = close + 1;
    } else {
        while (hostEnd < text.size() && text[hostEnd] != ':') {
            const char c = text[hostEnd];
            if (!isAlnum(c) && c != '-' && c != '.')
                return fail(error, QStringLiteral("bad character in host"));
            ++hostEnd;
        }
        if (hostEnd == 0)
            return fail(error, QStringLiteral("empty host"));
    }
    host = text.first(hostEnd).toByteArray();
    port = 0;
    if (hostEnd < text.size()) {
        // Only the bracket branch can get here with something other than ":", as in "[::1]x"; the
        // other branch stops at a colon or at the end.
        if (text[hostEnd] != ':')
            return fail(error, QStringLiteral("bad host"));
        quint64 p = 0;
        // A colon with nothing after it fails as well, because parseNumber refuses empty text.
        if (!parseNumber(text.sliced(hostEnd + 1), 65535, p))
            return fail(error, QStringLiteral("bad port"));
        port = int(p);
    }
    return true;
}

// A cursor over header text that skips linear white space.
struct Scanner {
    // A view, not a copy: the text it was made from must outlive the Scanner and the views that
    // token() returns.
    QByteArrayView s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    // Gives NUL at the end, which matches none of the delimiters tested and is no token character,
    // so callers can compare without calling atEnd() first.
    char peek() const { return atEnd() ? '\0' : s[i]; }
    // CR and LF count as white space, so a value with its folds still in place scans the same way
    // as an unfolded one.
    void skipWs()
    {
        while (!atEnd() && (isWsp(s[i]) || s[i] == '\r' || s[i] == '\n'))
            ++i;
    }
    // Returns the longest run of token characters, which may be empty. An empty result leaves the
    // cursor where it was, and callers have to treat it as an error.
    QByteArrayView token()
    {
        const qsizetype start = i;
        while (!atEnd() && isTokenChar(s[i]))
            ++i;
        return s.sliced(start, i - start);
    }
    // A quoted string; returns false when it does not end.
    bool quoted(QByteArray& out)
    {
        // The cursor must stand on the opening quote. The text between the quotes is appended to
        // `out` with backslash escapes resolved, and the cursor ends up just past the closing
        // quote.
        if (peek() != '"')
            return false;
        ++i;
        while (!atEnd()) {
            const char c = s[i];
            // The escaped character is taken without a look at what it is, so an escaped quote
            // does not end the string. A backslash as the last character has nothing to escape and
            // fails.
            if (c == '\\') {
                if (i + 1 >= s.size())
                    return false;
                const char e = s[i + 1];
                if (e == '\r' || e == '\n')
                    return false;
                out += e;
                i += 2;
                continue;
            }
            if (c == '"') {
                ++i;
                return true;
            }
            out += c;
            ++i;
        }
        return false;
    }
};

// Generic parameters: *( LWS ";" LWS token [ LWS "=" LWS (token / host / quoted-string) ] ).
bool parseGenericParams(Scanner& sc, SipParams& params, QString* error)
{
    // Each round takes one parameter, and the only successful exit is the end of the text.
    // Anything else found where a ";" is due is an error, so callers need no check for trailing
    // text of their own.
    while (true) {
        sc.skipWs();
        if (sc.atEnd())
            return true;
        if (sc.peek() != ';')
            return fail(error, QStringLiteral("unexpected text after value"));
        ++sc.i;
        sc.skipWs();
        const QByteArrayView name = sc.token();
        if (name.isEmpty())
            return fail(error, QStringLiteral("empty parameter name"));
        SipParam p{name.toByteArray(), std::nullopt};
        sc.skipWs();
        if (sc.peek() == '=') {
            ++sc.i;
            sc.skipWs();
            if (sc.peek() == '"') {
                QByteArray q;
                if (!sc.quoted(q))
                    return fail(error, QStringLiteral("unterminated quoted parameter"));
                p.value = '"' + q + '"';
            } else {
                const qsizetype start = sc.i;
                // The colon and brackets go beyond token characters so that a bare IPv6 address or
                // reference, such as received=[::1], is accepted without quotes.
                while (!sc.atEnd() && (isTokenChar(sc.peek()) || sc.peek() == ':' || sc.peek() == '[' || sc.peek() == ']'))
                    ++sc.i;
                // "name=" with nothing after it is refused, while "name" alone is accepted and
                // keeps an empty optional.
                if (sc.i == start)
                    return fail(error, QStringLiteral("empty parameter value"));
                p.value = sc.s.sliced(start, sc.i - start).toByteArray();
            }
        }
        params.append(std::move(p));
    }
}

// Leaves out ";", "=" and "?", which delimit URI parameters. "%" is missing from this and the next
// three sets because checkEscaped deals with it before asking them.
bool isParamChar(char c)
{
    return isUnreserved(c) || c == '[' || c == ']' || c == '/' || c == ':' || c == '&' || c == '+' || c == '$';
}

// Allows ";" and "?", which elsewhere in a URI start parameters and headers. That is why
// SipUri::parse cuts at "@" before it looks for either of them.
bool isUserChar(char c)
{
    return isUnreserved(c) || c == '&' || c == '=' || c == '+' || c == '$' || c == ',' || c == ';' || c == '?' || c == '/';
}

// Has no ":", so a second colon in the userinfo, as in "a:b:c@host", makes the password invalid.
bool isPasswordChar(char c) { return isUnreserved(c) || c == '&' || c == '=' || c == '+' || c == '$' || c == ','; }

bool isHeaderChar(char c)
{
    return isUnreserved(c) || c == '[' || c == ']' || c == '/' || c == '?' || c == ':' || c == '+' || c == '$'
        || c == '=' || c == '&';
}

} // namespace

// "%" is an ordinary character in a token, so no escape check applies to it. Scanner::token() and
// the parameter value loop both stop at the first character refused here.
bool isTokenChar(char c)
{
    return isAlnum(c) || c == '-' || c == '.' || c == '!' || c == '%' || c == '*' || c == '_' || c == '+' || c == '`'
        || c == '\'' || c == '~';
}

// Used for whole names such as methods and header names; empty text is not a token.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Cuts the URI from the outside in: scheme, userinfo before "@", headers after "?", parameters
// after ";", and last the host and port. The order matters because the user part may itself
// contain "?" and ";".
std::optional<SipUri> SipUri::parse(QByteArrayView text, QString* error)
{
    const qsizetype colon = text.indexOf(':');
    // Covers both a missing colon and a leading one; since colon is then at least 1, text[0]
    // exists when it is read.
    if (colon <= 0 || !isAlpha(text[0])) {
        fail(error, QStringLiteral("URI without scheme"));
        return std::nullopt;
    }
    for (qsizetype i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!isAlnum(c) && c != '+' && c != '-' && c != '.') {
            fail(error, QStringLiteral("bad URI scheme"));
            return std::nullopt;
        }
    }
    SipUri uri;
    uri.scheme = text.first(colon).toByteArray().toLower();
    const QByteArrayView rest = text.sliced(colon + 1);
    if (rest.isEmpty()) {
        fail(error, QStringLiteral("empty URI"));
        return std::nullopt;
    }
    // Runs before the scheme is looked at, and is the only check the rest of a non-SIP URI gets.
    // It refuses control characters, spaces, angle brackets, double quotes and everything outside
    // ASCII.
    for (char c : rest) {
        if (uchar(c) <= 0x20 || c == '<' || c == '>' || c == '"' || uchar(c) >= 0x7f) {
            fail(error, QStringLiteral("bad character in URI"));
            return std::nullopt;
        }
    }
    // Other schemes such as "tel" succeed here with only `scheme` and `opaque` filled. Whether
    // such a URI is acceptable is left to the caller; SipParser::check answers 416 when it is the
    // Request-URI.
    if (!uri.isSip()) {
        uri.opaque = rest.toByteArray();
        return uri;
    }

    QByteArrayView hostPart = rest;
    // The first "@" ends the userinfo. A literal "@" further on cannot pass, because neither the
    // host check nor the parameter and header sets allow it. In "sip:a;b=c@host" the user is
    // "a;b=c".
    const qsizetype at = rest.indexOf('@');
    if (at >= 0) {
        const QByteArrayView userinfo = rest.first(at);
        const qsizetype pw = userinfo.indexOf(':');
        const QByteArrayView user = pw >= 0 ? userinfo.first(pw) : userinfo;
        // "sip:@host" is refused: once an "@" is there, the user may not be empty. An empty
        // password, as in "a:@host", passes and is stored as present but empty.
        if (user.isEmpty() || !checkEscaped(user, isUserChar)) {
            fail(error, QStringLiteral("bad user part"));
            return std::nullopt;
        }
        uri.user = user.toByteArray();
        if (pw >= 0) {
            const QByteArrayView password = userinfo.sliced(pw + 1);
            if (!checkEscaped(password, isPasswordChar)) {
                fail(error, QStringLiteral("bad password part"));
                return std::nullopt;
            }
            uri.password = password.toByteArray();
        }
        hostPart = rest.sliced(at + 1);
    }
    // Headers come off before parameters are split: "host;p=1?h=2" leaves "host;p=1" here and
    // "h=2" as the headers. A "?" with nothing behind it is an error.
    qsizetype q = hostPart.indexOf('?');
    QByteArrayView headers;
    if (q >= 0) {
        headers = hostPart.sliced(q + 1);
        hostPart = hostPart.first(q);
        if (headers.isEmpty() || !checkEscaped(headers, isHeaderChar)) {
            fail(error, QStringLiteral("bad URI headers"));
            return std::nullopt;
        }
        uri.headers = headers.toByteArray();
    }
    const qsizetype semi = hostPart.indexOf(';');
    const QByteArrayView hostport = semi >= 0 ? hostPart.first(semi) : hostPart;
    if (!parseHostPort(hostport, uri.host, uri.port, error))
        return std::nullopt;
    if (semi >= 0) {
        // split() keeps empty pieces, so a trailing ";" or a doubled ";;" gives an empty name and
        // is refused below.
        const auto parts = hostPart.sliced(semi + 1).toByteArray().split(';');
        for (const auto& part : parts) {
            const qsizetype eq = part.indexOf('=');
            const QByteArray name = eq >= 0 ? part.first(eq) : part;
            if (name.isEmpty() || !checkEscaped(name, isParamChar)) {
                fail(error, QStringLiteral("bad URI parameter"));
                return std::nullopt;
            }
            std::optional<QByteArray> value;
            // "lr" is stored without a value, "lr=" is refused, and the name ends at the first
            // "=".
            if (eq >= 0) {
                value = part.sliced(eq + 1);
                if (value->isEmpty() || !checkEscaped(*value, isParamChar)) {
                    fail(error, QStringLiteral("bad URI parameter value"));
                    return std::nullopt;
                }
            }
            uri.params.append({name, value});
        }
    }
    return uri;
}

// Accepts `"Name" <uri>;params`, `Name <uri>;params` and `uri;params`. Parameters inside the angle
// brackets go to the URI, those after them to `params`.
std::optional<SipNameAddr> SipNameAddr::parse(QByteArrayView text, QString* error)
{
    Scanner sc{text};
    sc.skipWs();
    SipNameAddr out;
    bool angle = false;
    // The quoted form is tried first because a quoted name may contain "<", which the plain search
    // in the other branch would take for the start of the URI.
    if (sc.peek() == '"') {
        if (!sc.quoted(out.displayName)) {
            fail(error, QStringLiteral("unterminated quoted display name"));
            return std::nullopt;
        }
        sc.skipWs();
        if (sc.peek() != '<') {
            fail(error, QStringLiteral("display name without <URI>"));
            return std::nullopt;
        }
        angle = true;
    } else {
        // A token display name runs up to "<"; without "<" the value is a bare URI.
        const qsizetype lt = text.indexOf('<', sc.i);
        if (lt >= 0) {
            const QByteArrayView dn = text.sliced(sc.i, lt - sc.i);
            QByteArray words;
            // Runs of white space, folds included, become one space, so "Alice   B <" gives "Alice
            // B". Nothing before "<" gives an empty name, which is how "<sip:a@b>" gets through
            // this branch.
            for (char c : dn) {
                if (isWsp(c) || c == '\r' || c == '\n') {
                    if (!words.isEmpty() && !words.endsWith(' '))
                        words += ' ';
                    continue;
                }
                if (!isTokenChar(c)) {
                    fail(error, QStringLiteral("bad character in display name"));
                    return std::nullopt;
                }
                words += c;
            }
            out.displayName = words.trimmed();
            sc.i = lt;
            angle = true;
        }
    }
    if (angle) {
        ++sc.i;  // "<"
        // The search can take the first ">" because a URI may not contain one. SipUri::parse then
        // sees exactly the bracketed text, so white space just inside the brackets is an error.
        const qsizetype gt = text.indexOf('>', sc.i);
        if (gt < 0) {
            fail(error, QStringLiteral("missing >"));
            return std::nullopt;
        }
        auto uri = SipUri::parse(text.sliced(sc.i, gt - sc.i), error);
        if (!uri)
            return std::nullopt;
        out.uri = std::move(*uri);
        sc.i = gt + 1;
    } else {
        // A bare URI ends at white space or ";", and may then hold no "?" or ",".
        const qsizetype start = sc.i;
        // Stopping at ";" gives the parameters of a bare URI to the header: in "sip:a@b;tag=1" the
        // tag lands in `params`, where tag() looks for it, and not in uri.params.
        while (!sc.atEnd() && sc.peek() != ';' && !isWsp(sc.peek()) && sc.peek() != '\r')
            ++sc.i;
        const QByteArrayView addrSpec = text.sliced(start, sc.i - start);
        if (addrSpec.contains('?') || addrSpec.contains(',')) {
            fail(error, QStringLiteral("a bare URI with ? or , must be in <>"));
            return std::nullopt;
        }
        auto uri = SipUri::parse(addrSpec, error);
        if (!uri)
            return std::nullopt;
        out.uri = std::move(*uri);
    }
    // Also catches stray text after the URI, since only ";" may follow it.
    if (!parseGenericParams(sc, out.params, error))
        return std::nullopt;
    return out;
}

// Reads "SIP/2.0/UDP host:port;params", with optional white space around the slashes and the port
// colon. The protocol name, version and transport need only be tokens here; their values are not
// compared with anything.
std::optional<SipVia> SipVia::parse(QByteArrayView text, QString* error)
{
    Scanner sc{text};
    SipVia via;
    sc.skipWs();
    QByteArrayView parts[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            sc.skipWs();
            if (sc.peek() != '/') {
                fail(error, QStringLiteral("bad Via protocol"));
                return std::nullopt;
            }
            ++sc.i;
            sc.skipWs();
        }
        parts[k] = sc.token();
        if (parts[k].isEmpty()) {
            fail(error, QStringLiteral("bad Via protocol"));
            return std::nullopt;
        }
    }
    via.protocolName = parts[0].toByteArray();
    via.protocolVersion = parts[1].toByteArray();
    via.transport = parts[2].toByteArray();
    const qsizetype beforeWs = sc.i;
    sc.skipWs();
    // Without this test, text such as "SIP/2.0/UDP[::1]" would pass, as the transport token simply
    // stops at the bracket.
    if (sc.i == beforeWs) {
        fail(error, QStringLiteral("Via without sent-by"));
        return std::nullopt;
    }
    const qsizetype start = sc.i;
    while (!sc.atEnd() && sc.peek() != ';' && !isWsp(sc.peek()) && sc.peek() != '\r')
        ++sc.i;
    QByteArray hostport = text.sliced(start, sc.i - start).toByteArray();
    // "host : port" with white space around the colon.
    sc.skipWs();
    // Joins a spaced port back together: "h : 5060", "h :5060" and "h: 5060" all become "h:5060"
    // for parseHostPort. If no digits follow, "h:" remains and fails there as a bad port.
    if (sc.peek() == ':' || hostport.endsWith(':')) {
        if (sc.peek() == ':') {
            ++sc.i;
            hostport += ':';
        }
        sc.skipWs();
        const qsizetype ps = sc.i;
        while (!sc.atEnd() && isDigit(sc.peek()))
            ++sc.i;
        hostport += text.sliced(ps, sc.i - ps).toByteArray();
    }
    if (!parseHostPort(hostport, via.host, via.port, error))
        return std::nullopt;
    if (!parseGenericParams(sc, via.params, error))
        return std::nullopt;
    return via;
}

// Takes digits, a method token and nothing more. The method keeps its case, and SipParser::check
// later compares it exactly with the request's method.
std::optional<SipCSeq> SipCSeq::parse(QByteArrayView text, QString* error)
{
    Scanner sc{text};
    sc.skipWs();
    const qsizetype start = sc.i;
    while (!sc.atEnd() && isDigit(sc.peek()))
        ++sc.i;
    quint64 n = 0;
    // The limit is 2^31 - 1, which also makes the cast to quint32 below lossless. With no digits
    // at all the slice is empty and parseNumber refuses it.
    if (!parseNumber(text.sliced(start, sc.i - start), 0x7fffffffULL, n)) {
        fail(error, QStringLiteral("bad CSeq number"));
        return std::nullopt;
    }
    sc.skipWs();
    const QByteArrayView method = sc.token();
    sc.skipWs();
    if (method.isEmpty() || !sc.atEnd()) {
        fail(error, QStringLiteral("bad CSeq method"));
        return std::nullopt;
    }
    return SipCSeq{quint32(n), method.toByteArray()};
}

namespace {

// Checks only the form "SIP/digits.digits", so "SIP/3.0" parses and SipParser::check can answer it
// with 505 instead of it being dropped as unreadable.
bool checkVersion(QByteArrayView v)
{
    if (!v.startsWith("SIP/"))
        return false;
    const QByteArrayView rest = v.sliced(4);
    const qsizetype dot = rest.indexOf('.');
    // Needs a digit on both sides of the first dot: "SIP/.0" and "SIP/2." fail here, and a second
    // dot fails in the loop as a non-digit.
    if (dot <= 0 || dot == rest.size() - 1)
        return false;
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (i != dot && !isDigit(rest[i]))
            return false;
    return true;
}

// Whether an INVITE's Accept takes the SDP our answer carries.
bool acceptsSdp(const SipMessage& m)
{
    // Media type parameters are cut off at ";" and case is ignored, so "Application/SDP;level=1"
    // matches. The two wildcard forms that cover SDP count as well.
    for (const auto& range : m.headerValues("accept")) {
        const QByteArray type = range.split(';').first().trimmed().toLower();
        if (type == "application/sdp" || type == "application/*" || type == "*/*")
            return true;
    }
    return false;
}

// Syntax checks for the headers the user agent reads.
bool checkHeader(const QByteArray& canonical, const QByteArray& value, QString* error)
{
    // Collects the inner parser's message so that the header's name can be put in front of it.
    // Headers with no branch below are accepted whatever they contain.
    QString why;
    if (canonical == "via") {
        for (const auto& v : splitHeaderList(value))
            if (!SipVia::parse(v, &why))
                return fail(error, QStringLiteral("Via: ") + why);
    } else if (canonical == "from" || canonical == "to" || canonical == "refer-to" || canonical == "referred-by") {
        if (!SipNameAddr::parse(value, &why))
            return fail(error, QString::fromLatin1(canonical) + QStringLiteral(": ") + why);
    } else if (canonical == "contact") {
        // "*" is a complete Contact value and not an address; the name-addr parser would refuse it
        // as a URI without a scheme.
        if (value != "*")
            for (const auto& v : splitHeaderList(value))
                if (!SipNameAddr::parse(v, &why))
                    return fail(error, QStringLiteral("Contact: ") + why);
    } else if (canonical == "route" || canonical == "record-route") {
        for (const auto& v : splitHeaderList(value)) {
            // SipNameAddr::parse would also take a bare URI and hand its parameters to the header,
            // so an "lr" would no longer be part of the URI. Route entries therefore have to use
            // angle brackets.
            if (!v.startsWith('<') && !v.contains('<'))
                return fail(error, QStringLiteral("route entry without <>"));
            if (!SipNameAddr::parse(v, &why))
                return fail(error, QString::fromLatin1(canonical) + QStringLiteral(": ") + why);
        }
    } else if (canonical == "cseq") {
        if (!SipCSeq::parse(value, &why))
            return fail(error, why);
    } else if (canonical == "content-length" || canonical == "max-forwards") {
        quint64 n = 0;
        // Bounded to 32 bits and limited to digits, which lets the body step in SipParser::parse
        // convert Content-Length without an error check.
        if (!parseNumber(value, std::numeric_limits<quint32>::max(), n))
            return fail(error, QStringLiteral("bad ") + QString::fromLatin1(canonical));
    } else if (canonical == "expires") {
        // Overlarge values read as the largest expiry; only digits are required.
        if (value.isEmpty())
            return fail(error, QStringLiteral("empty Expires"));
        for (char c : value)
            if (!isDigit(c))
                return fail(error, QStringLiteral("bad Expires"));
    } else if (canonical == "call-id") {
        if (value.isEmpty())
            return fail(error, QStringLiteral("empty Call-ID"));
        for (char c : value)
            if (isWsp(c) || c == '\r' || c == '\n')
                return fail(error, QStringLiteral("white space in Call-ID"));
    } else if (canonical == "date") {
        if (!value.endsWith(" GMT"))
            return fail(error, QStringLiteral("Date not in GMT"));
    }
    return true;
}

} // namespace

// Parses one complete frame. On refusal only `error` is set in the result; the message is stored
// at the very end, so a half-read one is never handed out.
SipParseResult SipParser::parse(QByteArrayView data)
{
    SipParseResult result;
    auto refuse = [&](const QString& why) {
        result.error = why;
        return result;
    };
    qsizetype pos = 0;
    // Line breaks before the start line are ignored (keep-alives).
    while (pos + 1 < data.size() && data[pos] == '\r' && data[pos + 1] == '\n')
        pos += 2;
    // The first blank line ends the head, so the body may contain blank lines of its own.
    const qsizetype headEnd = data.indexOf("\r\n\r\n", pos);
    if (headEnd < 0)
        return refuse(QStringLiteral("no end of headers"));
    // Keeping the last line's CRLF means every line in `head` is terminated, so the searches for
    // "\r\n" below always find one.
    const QByteArrayView head = data.sliced(pos, headEnd - pos + 2);  // ends with CRLF
    const QByteArrayView rest = data.sliced(headEnd + 4);

    SipMessage msg;
    // Start line.
    const qsizetype firstEnd = head.indexOf("\r\n");
    const QByteArrayView startLine = head.first(firstEnd);
    for (char c : startLine)
        if (c == '\0' || c == '\r' || c == '\n')
            return refuse(QStringLiteral("control character in start line"));
    // No request can be taken for a response here, because "/" is not a token character and so no
    // valid method starts with "SIP/".
    if (startLine.startsWith("SIP/")) {
        const qsizetype sp1 = startLine.indexOf(' ');
        if (sp1 < 0)
            return refuse(QStringLiteral("bad status line"));
        const QByteArrayView version = startLine.first(sp1);
        if (!checkVersion(version))
            return refuse(QStringLiteral("bad SIP version"));
        const QByteArrayView afterVersion = startLine.sliced(sp1 + 1);
        // For "SIP/2.0 404 Not Found" the code is "404", and all text after the second space is
        // the reason, spaces included. "SIP/2.0 200" without a reason is accepted too.
        const qsizetype sp2 = afterVersion.indexOf(' ');
        const QByteArrayView code = sp2 >= 0 ? afterVersion.first(sp2) : afterVersion;
        quint64 n = 0;
        // The length test refuses forms such as "0200", which parseNumber would read as 200; the
        // accepted range is 100 to 699.
        if (code.size() != 3 || !parseNumber(code, 699, n) || n < 100)
            return refuse(QStringLiteral("bad status code"));
        msg.m_isRequest = false;
        msg.version = version.toByteArray();
        msg.statusCode = int(n);
        msg.reasonPhrase = sp2 >= 0 ? afterVersion.sliced(sp2 + 1).toByteArray() : QByteArray();
    } else {
        // Doubled, leading or trailing spaces give empty pieces and so a count other than three.
        const auto parts = startLine.toByteArray().split(' ');
        if (parts.size() != 3)
            return refuse(QStringLiteral("request line must be method, URI and version with single spaces"));
        if (!isToken(parts[0]))
            return refuse(QStringLiteral("bad method"));
        if (!checkVersion(parts[2]))
            return refuse(QStringLiteral("bad SIP version"));
        QString why;
        auto uri = SipUri::parse(parts[1], &why);
        if (!uri)
            return refuse(QStringLiteral("bad Request-URI: ") + why);
        msg.m_isRequest = true;
        msg.method = parts[0];
        msg.requestUri = std::move(*uri);
        msg.version = parts[2];
    }

    // Header lines, with folded continuation lines kept in the raw value.
    qsizetype i = firstEnd + 2;
    while (i < head.size()) {
        qsizetype lineEnd = head.indexOf("\r\n", i);
        // Take continuation lines.
        while (lineEnd + 2 < head.size() && isWsp(head[lineEnd + 2]))
            lineEnd = head.indexOf("\r\n", lineEnd + 2);
        const QByteArrayView line = head.sliced(i, lineEnd - i);
        i = lineEnd + 2;
        // Only the first header line can start with white space, since later ones have already
        // been joined to the line before them.
        if (!line.isEmpty() && isWsp(line[0]))
            return refuse(QStringLiteral("continuation line without a header"));
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return refuse(QStringLiteral("header line without colon"));
        QByteArrayView name = line.first(colon);
        while (!name.isEmpty() && isWsp(name.back()))
            name.chop(1);
        if (!isToken(name))
            return refuse(QStringLiteral("bad header name"));
        QByteArrayView raw = line.sliced(colon + 1);
        // Leading white space, folds included, is not part of the value.
        qsizetype k = 0;
        while (k < raw.size() && (isWsp(raw[k]) || raw[k] == '\r' || raw[k] == '\n'))
            ++k;
        raw = raw.sliced(k);
        while (!raw.isEmpty() && isWsp(raw.back()))
            raw.chop(1);
        SipHeader h{name.toByteArray(), raw.toByteArray()};
        // The name is stored as written, while the checks use its canonical form, so a compact "v"
        // is checked as strictly as "via".
        const QByteArray canonical = canonicalHeaderName(h.name);
        QString why;
        // One malformed value in a checked header refuses the whole message. The check sees the
        // unfolded value; the raw one is what gets stored.
        if (!checkHeader(canonical, h.value(), &why))
            return refuse(why);
        msg.headers.append(std::move(h));
    }

    // Body: Content-Length when given (the first one), else the rest of the frame.
    if (const auto cl = msg.header("content-length")) {
        // checkHeader has already limited the value to digits, so the conversion cannot fail. With
        // a length of 5 and 8 bytes left, the body is the first 5 and the others are dropped.
        const qsizetype length = cl->toLongLong();
        if (length > rest.size())
            return refuse(QStringLiteral("Content-Length larger than the body"));
        msg.body = rest.first(length).toByteArray();
    } else {
        msg.body = rest.toByteArray();
    }
    result.message = std::move(msg);
    return result;
}

// Returns nothing when the message is acceptable, else the status code and reason to answer with.
// The first failed test decides, so the order of the tests sets which code a message with several
// faults gets.
std::optional<SipCheckFailure> SipParser::check(const SipMessage& m)
{
    if (m.version != "SIP/2.0")
        return SipCheckFailure{505, "Version Not Supported", {}, {}};
    static const std::array<QByteArrayView, 5> kRequired = {"to", "from", "call-id", "cseq", "via"};
    // Via may repeat, as each hop adds its own; a second line of the other four would leave open
    // which value counts.
    for (auto name : kRequired) {
        const int n = m.headerCount(name);
        if (n == 0)
            return SipCheckFailure{400, "Missing " + canonicalHeaderName(name), {}, {}};
        if (n > 1 && name != "via")
            return SipCheckFailure{400, "Repeated " + canonicalHeaderName(name), {}, {}};
    }
    static const std::array<QByteArrayView, 3> kSingle = {"content-length", "max-forwards", "content-type"};
    for (auto name : kSingle)
        if (m.headerCount(name) > 1)
            return SipCheckFailure{400, "Repeated " + canonicalHeaderName(name), {}, {}};
    // Everything below concerns requests only.
    if (m.isResponse())
        return std::nullopt;

    const auto cseq = m.cseq();
    // Compared exactly, case included: an INVITE carrying "1 ACK" fails. An unreadable CSeq gets
    // the same answer.
    if (!cseq || cseq->method != m.method)
        return SipCheckFailure{400, "CSeq method does not match", {}, {}};
    if (!m.requestUri.isSip())
        return SipCheckFailure{416, "Unsupported URI Scheme", {}, {}};
    if (!m.requestUri.headers.isEmpty())
        return SipCheckFailure{400, "Headers in Request-URI", {}, {}};
    if (m.method != "ACK" && m.method != "CANCEL") {
        QList<QByteArray> unknown;
        // No extension is recognised here: every non-empty option in Require goes into the list
        // returned with the 420. ACK and CANCEL skip this test.
        for (const auto& option : m.headerValues("require"))
            if (!option.isEmpty())
                unknown.append(option);
        if (!unknown.isEmpty())
            return SipCheckFailure{420, "Bad Extension", unknown, {}};
    }
    if (m.method == "INVITE" && !m.body.isEmpty()) {
        // A body without a Content-Type compares as empty text and gets 415 as well, with the
        // accepted type passed along. An INVITE without a body skips the test.
        const QByteArray type = m.header("content-type").value_or(QByteArray()).toLower();
        if (!type.startsWith("application/sdp"))
            return SipCheckFailure{415, "Unsupported Media Type", {}, "application/sdp"};
    }
    // Without an Accept header nothing is restricted, so the 406 needs one that is present and has
    // no range covering SDP.
    if (m.method == "INVITE" && m.headerCount("accept") > 0 && !acceptsSdp(m))
        return SipCheckFailure{406, "Not Acceptable", {}, {}};
    return std::nullopt;
}

// Builds a 400 from whatever can be salvaged of a request. Returns nothing if there is no complete
// start line, if the data is itself a response, which must not be answered, or if no usable Via
// shows where the answer should go.
std::optional<SipMessage> SipParser::badRequestAnswer(QByteArrayView data, const QByteArray& toTag)
{
    qsizetype pos = 0;
    while (pos + 1 < data.size() && data[pos] == '\r' && data[pos + 1] == '\n')
        pos += 2;
    const qsizetype firstEnd = data.indexOf("\r\n", pos);
    if (firstEnd < 0 || data.sliced(pos).startsWith("SIP/"))
        return std::nullopt;
    // The search starts at the start line's own CRLF, so a request without headers is recognised
    // and the loop below does not run. With no blank line at all, everything up to the end of the
    // data is scanned.
    qsizetype headEnd = data.indexOf("\r\n\r\n", firstEnd);
    if (headEnd < 0)
        headEnd = data.size();
    QList<SipHeader> vias;
    QList<SipHeader> others;
    qsizetype i = firstEnd + 2;
    while (i < headEnd) {
        qsizetype lineEnd = data.indexOf("\r\n", i);
        while (lineEnd >= 0 && lineEnd + 2 < headEnd && isWsp(data[lineEnd + 2]))
            lineEnd = data.indexOf("\r\n", lineEnd + 2);
        // An unterminated last line, or a line end found beyond the head, is clamped to headEnd,
        // which keeps the slice in range and lets the loop finish.
        if (lineEnd < 0 || lineEnd > headEnd)
            lineEnd = headEnd;
        const QByteArrayView line = data.sliced(i, lineEnd - i);
        i = lineEnd + 2;
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon or without a name are skipped here, where parse() would refuse the
        // frame.
        if (colon <= 0)
            continue;
        SipHeader header{line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()};
        const QByteArray canonical = canonicalHeaderName(header.name);
        const QByteArray value = header.value();
        // Only what can be written back as it came: no stray line breaks or NULs.
        if (value.isEmpty() || value.contains('\0') || value.contains('\r') || value.contains('\n'))
            continue;
        if (canonical == "via") {
            vias.append(header);
            continue;
        }
        if (canonical != "from" && canonical != "to" && canonical != "call-id" && canonical != "cseq")
            continue;
        // The first of each header wins. Comparing canonical names makes "t" and "To" the same
        // header, so the answer does not carry both.
        const bool taken = std::any_of(others.cbegin(), others.cend(),
                                       [&](const SipHeader& h) { return canonicalHeaderName(h.name) == canonical; });
        if (taken)
            continue;
        if (canonical == "to") {
            const auto to = SipNameAddr::parse(value);
            // "<sip:b@h>" becomes "<sip:b@h>;tag=x" for a toTag of "x". A To that already has a
            // tag keeps it, and one that cannot be parsed is echoed unchanged.
            if (to && !to->tag())
                header.raw += ";tag=" + toTag;
        }
        others.append(header);
    }
    if (vias.isEmpty())
        return std::nullopt;
    SipMessage answer = SipMessage::response(400, "Bad Request");
    // Replaces the whole header list: all Via lines come first in their received order, which the
    // answer needs to travel back hop by hop.
    answer.headers = vias + others;
    return answer;
}

} // namespace quorvex::sip
