#pragma once

// The one JSON layer: every value from the service, every request body and every
// stored record goes through nlohmann::ordered_json, which keeps the service's key
// order and number kinds (5.0 stays a real number).

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace quorvex {

using Json = nlohmann::ordered_json;

namespace json {

// The deepest nesting of arrays and objects a document may have. Deeper ones are refused
// as unreadable, so nothing that walks a value can be driven deep by what the service sends.
inline constexpr int kMaxDepth = 128;

// Parses text; nothing on malformed input (never throws).
std::optional<Json> parse(QByteArrayView text);
// Parses text; the object inside, or nothing when it is not a JSON object.
std::optional<Json> parseObject(QByteArrayView text);
QByteArray dump(const Json& value);

inline std::string str(const QString& s) { return s.toStdString(); }
inline QString qstr(const std::string& s) { return QString::fromStdString(s); }

// The value under `key`, or nullptr when `obj` is no object or has no such key.
const Json* get(const Json& obj, std::string_view key);
// Alias chain: the first key whose value is present and not null; nullptr when none.
const Json* pick(const Json& obj, std::initializer_list<std::string_view> keys);

// The value's standard text form, untrimmed: strings as themselves, 5.0 as "5.0".
QString textForm(const Json& value);

// The object under `key`, or an empty object when it is missing or not an object.
Json objectAt(const Json& obj, std::string_view key);
// The object under `key`: an empty object when it is missing or null, nothing when it is
// of another kind.
std::optional<Json> nestedObject(const Json& obj, std::string_view key);
// The array under `key`, or an empty array when it is missing or not an array.
Json arrayAt(const Json& obj, std::string_view key);

// Conversions for QML, which sees JSON as JavaScript values.
QVariant toVariant(const Json& value);
Json fromVariant(const QVariant& value);

} // namespace json

// The lenient value readers every record uses. A nullptr or null value gives the fallback.
QString _asStr(const Json* value, const QString& fallback = QString());
qint64 _asInt(const Json* value, qint64 fallback = 0);
double _asDouble(const Json* value, double fallback = 0.0);

inline QString _asStr(const Json& value, const QString& fallback = QString()) { return _asStr(&value, fallback); }
inline qint64 _asInt(const Json& value, qint64 fallback = 0) { return _asInt(&value, fallback); }
inline double _asDouble(const Json& value, double fallback = 0.0) { return _asDouble(&value, fallback); }

// An optional text: the text form, untrimmed, when present and not null.
std::optional<QString> asOptStr(const Json* value);

// The text form under `key`, untrimmed; empty when missing or null.
inline QString textAt(const Json& obj, std::string_view key) { return asOptStr(json::get(obj, key)).value_or(QString()); }

// Flags are never coerced: true only for the boolean true (or false only for the boolean false).
inline bool isTrue(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }
inline bool isNotFalse(const Json* value) { return !(value && value->is_boolean() && !value->get<bool>()); }

// Readers over an alias chain: `pickStr(obj, {"tenant_name", "tenantName"}, "fallback")`.
inline QString pickStr(const Json& obj, std::initializer_list<std::string_view> keys, const QString& fallback = QString())
{
    return _asStr(json::pick(obj, keys), fallback);
}
inline qint64 pickInt(const Json& obj, std::initializer_list<std::string_view> keys, qint64 fallback = 0)
{
    return _asInt(json::pick(obj, keys), fallback);
}
inline double pickDouble(const Json& obj, std::initializer_list<std::string_view> keys, double fallback = 0.0)
{
    return _asDouble(json::pick(obj, keys), fallback);
}
inline bool pickFlag(const Json& obj, std::initializer_list<std::string_view> keys, bool fallback = false)
{
    const Json* v = json::pick(obj, keys);
    return fallback ? isNotFalse(v) : isTrue(v);
}

} // namespace quorvex
