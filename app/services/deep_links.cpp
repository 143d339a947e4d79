/*
 * Turns link text into a dial, QR sign-in or unknown action, and reduces typed numbers and names
 * to digits. A link is first checked for broken escapes, then sorted by scheme; the dial forms
 * pass a raw number or query value to sanitizeDialNumber, and its empty result becomes
 * UnknownLink. The functions keep no state beyond one constant pattern, so calls need no order.
 */
#include "services/deep_links.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace quorvex {

namespace {

// 1 to 32 digits, "*", "#" or "+": 32 is the longest number accepted from a link.
const QRegularExpression& _dialChars()
{
    // Anchored at both ends, so a single foreign character refuses the text, as do an empty text
    // and one of 33 characters.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9*#+]{1,32}")));
    return pattern;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool hasMalformedEscape(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        // The size test comes first, since both digits are read by index: in "5%4" the escape at 1
        // would need index 3, which equals the size.
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
            return true;
        i += 2;
    }
    return false;
}

// Strict percent-decoding as UTF-8: a malformed escape or bytes that are not UTF-8 give
// nothing. `plusAsSpace` reads the text as a form-encoded query component.
std::optional<QString> percentDecode(QStringView text, bool plusAsSpace)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes += text.sliced(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            flushRun(i);
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes += char(hi * 16 + lo);
            i += 2;
            runStart = i + 1;
        } else if (plusAsSpace && c == u'+') {
            flushRun(i);
            bytes += ' ';
            runStart = i + 1;
        }
    }
    flushRun(text.size());

    // Stateless makes a sequence cut off at the end, such as a lone %C3, an error instead of
    // holding it for more input; ConvertInitialBom keeps a leading byte order mark in the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The first value of `key` in an encoded query, read as a form-encoded component; an
// absent key reads as empty text.
std::optional<QString> formQueryValue(const QString& encodedQuery, QStringView key)
{
    const auto pairs = QStringView(encodedQuery).split(u'&');
    for (QStringView pair : pairs) {
        const qsizetype eq = pair.indexOf(u'=');
        const QStringView rawKey = eq < 0 ? pair : pair.first(eq);
        const std::optional<QString> name = percentDecode(rawKey, true);
        // Names are decoded before comparing, so a broken name ahead of the wanted key refuses the
        // query; pairs after the match are not looked at.
        if (!name)
            return std::nullopt;
        if (*name != key)
            continue;
        if (eq < 0)
            return QString();
        return percentDecode(pair.sliced(eq + 1), true);
    }
    return QString();
}

bool isSchemeName(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        const bool other = (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
        if (!letter && (i == 0 || !other))
            return false;
    }
    return !name.isEmpty();
}

// The number part of a "tel", "sip" or "sips" address as written: its path, or its host
// when the path is empty, followed by whatever came after it. Split by hand, because a URI
// parser reads a host of digits as an IPv4 address and a "#" (as in *72#) as a fragment.
QString rawNumber(QStringView afterScheme)
{
    QStringView host;
    QStringView rest = afterScheme;
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
            ++end;
        QStringView authority = rest.first(end);
        rest = rest.sliced(end);
        // The last @ ends the user part and the last colon starts the port, so //bob@200:5060
        // leaves 200 as host.
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0)
            authority = authority.sliced(at + 1);
        const qsizetype portColon = authority.lastIndexOf(u':');
        if (portColon >= 0)
            authority = authority.first(portColon);
        host = authority;
    }
    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest[pathEnd] != u'?' && rest[pathEnd] != u'#')
        ++pathEnd;
    const QStringView path = rest.first(pathEnd);
    const QStringView tail = rest.sliced(pathEnd);
    return (path.isEmpty() ? host : path).toString() + tail.toString();
}

DeepLinkAction dialOrUnknown(const std::optional<QString>& number)
{
    if (number)
        return DialLink{*number};
    return UnknownLink{};
}

} // namespace

DeepLinkAction parseDeepLink(const QString& link)
{
    const QString text = link.trimmed();
    // A lenient URI parser would turn a bad escape into a literal "%25"; refuse it instead.
    if (hasMalformedEscape(text))
        return UnknownLink{};
    const qsizetype colon = text.indexOf(u':');
    // Needs at least one character before the colon; a bare number without a colon gives index -1
    // and is refused here.
    if (colon <= 0 || !isSchemeName(QStringView(text).first(colon)))
        return UnknownLink{};
    const QString scheme = text.first(colon).toLower();

    if (scheme == u"tel" || scheme == u"sip" || scheme == u"sips")
        return dialOrUnknown(sanitizeDialNumber(rawNumber(QStringView(text).sliced(colon + 1))));

    if (scheme == u"quorvex") {
        const QUrl uri(text);
        if (!uri.isValid())
            return UnknownLink{};
        const QString host = uri.host();
        if (host == u"qr")
            return QrSignInLink{text};
        if (host == u"dial") {
            // The query is taken still encoded, so that an escaped & or = cannot split a pair. An
            // unescaped + reads as a space here: number=%2B49 gives +49, number=+49 gives 49. A
            // missing number gives empty text, which the sanitizer refuses.
            const std::optional<QString> number = formQueryValue(uri.query(QUrl::FullyEncoded), u"number");
            if (!number)
                return UnknownLink{};
            return dialOrUnknown(sanitizeDialNumber(*number, true));
        }
    }
    return UnknownLink{};
}

std::optional<QString> sanitizeDialNumber(const QString& raw, bool strict)
{
    std::optional<QString> decoded = percentDecode(raw.trimmed(), false);
    if (!decoded)
        return std::nullopt;
    QString text = std::move(*decoded);

    // Cuts URI parameters and headers ahead of the domain: 200@pbx;user=phone becomes 200@pbx,
    // then 200.
    if (!strict) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u';' || text[i] == u'?') {
                text.truncate(i);
                break;
            }
    }
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0)
        text.truncate(at);

    QString number;
    number.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c.isSpace() || c == u'-' || c == u'.' || c == u'(' || c == u')')
            continue;
        number += c;
    }

    // With no plus in front, a later one refuses the number: 49+30 has its first at index 2.
    const qsizetype plus = number.indexOf(u'+');
    if (plus > 0)
        return std::nullopt;
    if (!_dialChars().match(number).hasMatch())
        return std::nullopt;
    return number;
}

// Keeps ASCII digits and pluses, then drops each plus except one in front: "+49 (30) 1+2" gives
// +493012 and 4+9 gives 49. DirectoryEntry::key and the digit search both use it, which makes
// their forms comparable.
QString normalizeNumber(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'+')
            out += c;
    }
    if (out.startsWith(u'+'))
        return u'+' + out.sliced(1).remove(u'+');
    return out.remove(u'+');
}

// Lower-cases first, then indexes the table by distance from a: "Jo 2" gives 5, 6 and 2, so 562.
// An accented letter is outside a to z and drops out.
QString t9(const QString& text)
{
    // ITU-T E.161 letter groups, a to z.
    static constexpr char keys[] = "22233344455566677778889999";
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            out += QLatin1Char(keys[u - u'a']);
        else if (u >= u'0' && u <= u'9')
            out += c;
    }
    return out;
}

} // namespace quorvex
