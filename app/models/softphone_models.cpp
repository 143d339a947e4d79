/*
 * Converts SIP accounts and softphone settings to and from stored JSON, and accounts also to and
 * from provisioning text. Such text enters at tryParseProvisionPayload, which picks one of three
 * readers by the leading brace or the URI scheme. All three turn down input without an extension
 * or a domain, while SipAccountProfile::fromJson, used directly, fills those gaps with defaults.
 * The URL, label and display name defaults derive from the extension and domain, so every reader
 * settles these two first.
 */
#include "models/softphone_models.h"

#include "config/app_config.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QUrl>

#include <algorithm>

namespace quorvex {

QString defaultSipDomain() { return AppConfig::serviceUrl().host(); }

namespace {

QString defaultWssUrl(const QString& domain) { return QStringLiteral("wss://") + domain + QStringLiteral("/sip-ws"); }
QString defaultLabel(const QString& ext, const QString& domain) { return QStringLiteral("SIP ") + ext + QLatin1Char('@') + domain; }
QString defaultDisplayName(const QString& ext) { return QStringLiteral("Ext ") + ext; }
// For extension 1001 at 1700000000000 ms this gives "sip_1700000000000_1001". Reading the same
// payload again later therefore yields a different id, unlike the default id in
// SipAccountProfile::fromJson, which repeats.
QString freshId(const QString& ext)
{
    return QStringLiteral("sip_%1_").arg(QDateTime::currentMSecsSinceEpoch()) + ext;
}

// Form encoding: UTF-8, everything but letters, digits and "-._~" percent-escaped,
// a space as "+". QUrlQuery would leave a "+" that reads back as a space unescaped.
QString formEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // Plain char may be signed, and a negative byte would index before the start of the hex
        // table. As unsigned, the two UTF-8 bytes of "é", C3 and A9, become "%C3%A9".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~') {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString formDecode(const QString& text)
{
    QByteArray raw = text.toUtf8();
    // This has to precede the percent decoding, or an escaped plus would turn into a space as
    // well: "a+b%2Bc" must read as "a b+c".
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// The query's parameters in order, decoded; a key without "=" has an empty value.
using QueryParams = QList<QPair<QString, QString>>;

QueryParams parseQuery(const QString& query)
{
    QueryParams params;
    if (query.isEmpty())
        return params;
    // Splitting comes before decoding, so an escaped "&" or "=" inside a value is not taken for a
    // separator. Empty parts are dropped: "a=1&&b=2" gives two parameters.
    for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            params.append({formDecode(part), QString()});
        else
            params.append({formDecode(part.left(eq)), formDecode(part.mid(eq + 1))});
    }
    return params;
}

// The first of `keys` that is present (an alias counts only when the key before it is
// absent), trimmed; nothing when none is present.
std::optional<QString> param(const QueryParams& params, std::initializer_list<const char*> keys)
{
    // The order of the keys outranks the order in the query. A key that is present but empty ends
    // the search with an empty string, so "ext=&user=12" gives "" and not "12", and a caller's
    // value_or default is not applied.
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        for (const auto& [k, v] : params)
            if (k == name)
                return v.trimmed();
    }
    return std::nullopt;
}

std::optional<SipAccountProfile> fromJsonBundle(const QString& text)
{
    const std::optional<Json> parsed = json::parse(text.toUtf8());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto named = [&](std::initializer_list<std::string_view> keys) {
        const Json* v = json::pick(*parsed, keys);
        return v && !json::textForm(*v).trimmed().isEmpty();
    };
    // Checked before the conversion because SipAccountProfile::fromJson would quietly replace a
    // missing extension or domain with its defaults, and an unrelated JSON object would then pass
    // as an account.
    if (!named({"extension_number", "username", "user"}) || !named({"domain", "host", "registrar"}))
        return std::nullopt;
    return SipAccountProfile::fromJson(*parsed);
}

std::optional<SipAccountProfile> fromProvisionQuery(const QueryParams& params)
{
    const QString ext = param(params, {"ext", "user"}).value_or(QString());
    const QString domain = param(params, {"domain", "host"}).value_or(QString());
    // An absent key and a blank value end up the same here, as both give an empty string.
    if (ext.isEmpty() || domain.isEmpty())
        return std::nullopt;
    SipAccountProfile p;
    p.extensionNumber = ext;
    p.domain = domain;
    p.password = param(params, {"pass", "password", "secret"}).value_or(QString());
    p.wssUrl = param(params, {"wss"}).value_or(defaultWssUrl(domain));
    p.label = param(params, {"label"}).value_or(defaultLabel(ext, domain));
    p.displayName = param(params, {"name"}).value_or(defaultDisplayName(ext));
    // An id in the query is not looked at; each account read from a URI gets a new one.
    p.id = freshId(ext);
    return p;
}

// "sip:user@host[:port][;params][?query]", also with "//" after the colon. QUrl would
// put the address of the short form into the path, so it is split here.
std::optional<SipAccountProfile> fromSipAddress(const QString& text)
{
    // Traced for "sip:1001@host:5060;transport=udp?pass=x": the query "pass=x" is cut off first,
    // "@" then separates "1001" from "host:5060;transport=udp", and dropping the parameters and
    // the port leaves "host".
    QString rest = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    if (rest.startsWith(QLatin1String("//")))
        rest = rest.mid(2);
    // The fragment goes first since it follows the query and would otherwise end up in the last
    // parameter's value.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    QString query;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        query = rest.mid(question + 1);
        rest.truncate(question);
    }
    // Searched only after the query is gone, so an "@" in a password there cannot be taken for the
    // one before the host.
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    // Decoded after the split, so "%40" in the user part stays part of it. A "+" is kept as it is,
    // unlike in formDecode, which matters for numbers such as "+4930".
    const QString ext = QUrl::fromPercentEncoding(rest.left(at).toUtf8()).trimmed();
    QString host = rest.mid(at + 1);
    const qsizetype semicolon = host.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        host.truncate(semicolon);
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close >= 0)
            host.truncate(close + 1);
    } else {
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            host.truncate(colon);
    }
    const QString domain = host.trimmed();
    if (ext.isEmpty() || domain.isEmpty())
        return std::nullopt;
    const QueryParams params = parseQuery(query);
    SipAccountProfile p;
    p.extensionNumber = ext;
    p.domain = domain;
    p.wssUrl = param(params, {"wss"}).value_or(defaultWssUrl(domain));
    p.password = param(params, {"pass"}).value_or(QString());
    // The query of a SIP address supplies only the WSS URL and the password; label and display
    // name are always the defaults.
    p.label = defaultLabel(ext, domain);
    p.displayName = defaultDisplayName(ext);
    p.id = freshId(ext);
    return p;
}

} // namespace

SipAccountProfile SipAccountProfile::fromJson(const Json& json)
{
    SipAccountProfile p;
    // Extension and domain first: the other defaults are built from them.
    p.extensionNumber = pickStr(json, {"extension_number", "username", "user"}, QStringLiteral("1001"));
    p.domain = pickStr(json, {"domain", "host", "registrar"}, defaultSipDomain());
    // Built from the account itself, so a stored record without an id gets the same one at every
    // load: 1001 on "host" gives "sip_1001_host".
    p.id = pickStr(json, {"id"}, QStringLiteral("sip_") + p.extensionNumber + QLatin1Char('_') + p.domain);
    p.label = pickStr(json, {"label", "name"}, defaultLabel(p.extensionNumber, p.domain));
    p.wssUrl = pickStr(json, {"wss_url", "wss", "ws_url"}, defaultWssUrl(p.domain));
    p.password = pickStr(json, {"password", "secret"});
    p.displayName = pickStr(json, {"display_name"}, defaultDisplayName(p.extensionNumber));
    p.isPrimaryWorkspace = isTrue(json::get(json, "is_primary_workspace"));
    return p;
}

// Each field is written under the first key that fromJson lists for it; the other names there are
// accepted on reading only. Renaming a key here needs the same change there.
Json SipAccountProfile::toJson() const
{
    Json j = Json::object();
    j["id"] = json::str(id);
    j["label"] = json::str(label);
    j["wss_url"] = json::str(wssUrl);
    j["domain"] = json::str(domain);
    j["extension_number"] = json::str(extensionNumber);
    j["password"] = json::str(password);
    j["display_name"] = json::str(displayName);
    j["is_primary_workspace"] = isPrimaryWorkspace;
    return j;
}

// The id and the primary workspace flag are left out, so the account read back from the URI equals
// this one except for those two.
QString SipAccountProfile::toProvisionUri() const
{
    const QPair<const char*, const QString*> params[] = {
        {"label", &label}, {"ext", &extensionNumber}, {"domain", &domain},
        {"wss", &wssUrl},  {"pass", &password},       {"name", &displayName},
    };
    QStringList parts;
    for (const auto& [key, value] : params) {
        QString part = formEncode(QString::fromLatin1(key));
        // An empty field is written as a bare key and not omitted. On reading, param then finds it
        // present and empty, so an empty label stays empty instead of becoming the default.
        if (!value->isEmpty())
            part += QLatin1Char('=') + formEncode(*value);
        parts.append(part);
    }
    return QStringLiteral("quorvex://provision?") + parts.join(QLatin1Char('&'));
}

std::optional<SipAccountProfile> SipAccountProfile::tryParseProvisionPayload(const QString& payload)
{
    const QString text = payload.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // JSON is recognised by its brace before the text is tried as a URL.
    if (text.startsWith(QLatin1Char('{')))
        return fromJsonBundle(text);

    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("quorvex")) {
        if (url.host().toLower() != QLatin1String("provision"))
            return std::nullopt;
        // The query is taken still encoded because parseQuery decodes it: "label=A%26B" must reach
        // it with the escape intact to give "A&B" and not two parameters.
        return fromProvisionQuery(parseQuery(url.query(QUrl::FullyEncoded)));
    }
    // The original text is passed on, not the parsed URL, which serves here only to tell the
    // scheme.
    if (scheme == QLatin1String("sip") || scheme == QLatin1String("sips"))
        return fromSipAddress(text);
    return std::nullopt;
}

// Built on the first call from the member initialisers in the header; the reference stays valid
// until the program's static objects are destroyed.
const SoftphoneSettings& SoftphoneSettings::defaults()
{
    static const SoftphoneSettings d;
    return d;
}

SoftphoneSettings SoftphoneSettings::fromJson(const Json& json)
{
    static const QStringList codecs = {QStringLiteral("auto"), QStringLiteral("opus"), QStringLiteral("g722"),
                                       QStringLiteral("pcmu"), QStringLiteral("pcma")};
    SoftphoneSettings s;
    const QString codec = pickStr(json, {"preferred_codec"}, QStringLiteral("auto")).toLower();
    // A codec outside the list falls back to "auto"; the comparison is on lower case, so "OPUS" is
    // stored as "opus".
    s.preferredCodec = codecs.contains(codec) ? codec : QStringLiteral("auto");
    // Flags whose default is true are read with isNotFalse, those whose default is false with
    // isTrue. Changing a default in the header calls for changing the reader too.
    s.echoCancellation = isNotFalse(json::get(json, "echo_cancellation"));
    s.noiseSuppression = isNotFalse(json::get(json, "noise_suppression"));
    s.autoGainControl = isNotFalse(json::get(json, "auto_gain_control"));
    s.turnRelayOnly = isTrue(json::get(json, "turn_relay_only"));
    const QString dtmf = pickStr(json, {"dtmf_mode"}, QStringLiteral("rfc2833")).toLower();
    s.dtmfMode = dtmf == QLatin1String("info") ? dtmf : QStringLiteral("rfc2833");
    // Clamped as a 64-bit value before narrowing, so a huge number cannot wrap around in int: 30
    // becomes 60 and 7200 becomes 1800.
    s.registerExpiresSec = int(std::clamp<qint64>(pickInt(json, {"register_expires_sec"}, 240), 60, 1800));
    s.autoAnswerEnabled = isTrue(json::get(json, "auto_answer_enabled"));
    // Zero is a permitted delay; -1 becomes 0 and 20 becomes 15.
    s.autoAnswerDelaySec = int(std::clamp<qint64>(pickInt(json, {"auto_answer_delay_sec"}, 2), 0, 15));
    s.agoraFallbackEnabled = isNotFalse(json::get(json, "agora_fallback_enabled"));
    return s;
}

Json SoftphoneSettings::toJson() const
{
    Json j = Json::object();
    j["preferred_codec"] = json::str(preferredCodec);
    j["echo_cancellation"] = echoCancellation;
    j["noise_suppression"] = noiseSuppression;
    j["auto_gain_control"] = autoGainControl;
    j["turn_relay_only"] = turnRelayOnly;
    j["dtmf_mode"] = json::str(dtmfMode);
    j["register_expires_sec"] = registerExpiresSec;
    j["auto_answer_enabled"] = autoAnswerEnabled;
    j["auto_answer_delay_sec"] = autoAnswerDelaySec;
    j["agora_fallback_enabled"] = agoraFallbackEnabled;
    return j;
}

// Whether a value was given decides, not what it is, so an explicit false replaces true. The
// limits of fromJson are not applied: a registerExpiresSec of 5 stays 5 here and becomes 60 only
// once stored and read back.
SoftphoneSettings SoftphoneSettings::copyWith(const Changes& c) const
{
    SoftphoneSettings s = *this;
    s.preferredCodec = c.preferredCodec.value_or(s.preferredCodec);
    s.echoCancellation = c.echoCancellation.value_or(s.echoCancellation);
    s.noiseSuppression = c.noiseSuppression.value_or(s.noiseSuppression);
    s.autoGainControl = c.autoGainControl.value_or(s.autoGainControl);
    s.turnRelayOnly = c.turnRelayOnly.value_or(s.turnRelayOnly);
    s.dtmfMode = c.dtmfMode.value_or(s.dtmfMode);
    s.registerExpiresSec = c.registerExpiresSec.value_or(s.registerExpiresSec);
    s.autoAnswerEnabled = c.autoAnswerEnabled.value_or(s.autoAnswerEnabled);
    s.autoAnswerDelaySec = c.autoAnswerDelaySec.value_or(s.autoAnswerDelaySec);
    s.agoraFallbackEnabled = c.agoraFallbackEnabled.value_or(s.agoraFallbackEnabled);
    return s;
}

} // namespace quorvex
