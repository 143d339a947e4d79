#include "models/json.h"

#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>

namespace quorvex {

namespace json {

std::optional<Json> parse(QByteArrayView text)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseObject(QByteArrayView text)
{
    auto value = parse(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

QByteArray dump(const Json& value)
{
    // Replace invalid UTF-8 rather than throw: outside text must never take the app down.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

const Json* get(const Json& obj, std::string_view key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    if (it == obj.end())
        return nullptr;
    return &*it;
}

const Json* pick(const Json& obj, std::initializer_list<std::string_view> keys)
{
    for (auto key : keys) {
        const Json* v = get(obj, key);
        if (v && !v->is_null())
            return v;
    }
    return nullptr;
}

QString textForm(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromUtf8(dump(value));
}

Json objectAt(const Json& obj, std::string_view key)
{
    const Json* v = get(obj, key);
    if (v && v->is_object())
        return *v;
    return Json::object();
}

Json arrayAt(const Json& obj, std::string_view key)
{
    const Json* v = get(obj, key);
    if (v && v->is_array())
        return *v;
    return Json::array();
}

QVariant toVariant(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return qint64(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return quint64(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto& item : value)
            list.append(toVariant(item));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    case Json::value_t::binary:
        break;
    }
    return {};
}

Json fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json arr = Json::array();
        for (const auto& item : value.toList())
            arr.push_back(fromVariant(item));
        return arr;
    }
    case QMetaType::QVariantMap: {
        Json obj = Json::object();
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj[it.key().toStdString()] = fromVariant(it.value());
        return obj;
    }
    default:
        break;
    }
    if (value.canConvert<QVariantMap>() && value.typeId() != QMetaType::QString)
        return fromVariant(value.toMap());
    return value.toString().toStdString();
}

} // namespace json

QString _asStr(const Json* value, const QString& fallback)
{
    if (!value || value->is_null())
        return fallback;
    const QString text = json::textForm(*value).trimmed();
    return text.isEmpty() ? fallback : text;
}

std::optional<QString> _asOptStr(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    return json::textForm(*value);
}

namespace {

// Optional sign and digits only, surrounding white space ignored.
std::optional<qint64> parseWholeNumber(const QString& raw)
{
    const QByteArray text = raw.trimmed().toLatin1();
    if (text.isEmpty())
        return std::nullopt;
    const char* begin = text.constData();
    const char* end = begin + text.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    for (const char* p = begin; p != end; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    qint64 v = 0;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return negative ? -v : v;
}

// Decimal or exponent notation only (no "inf", "nan" or hex), white space ignored.
std::optional<double> parseRealNumber(const QString& raw)
{
    const QByteArray text = raw.trimmed().toLatin1();
    const char* p = text.constData();
    const char* end = p + text.size();
    const char* start = p;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    bool digits = false;
    while (p != end && *p >= '0' && *p <= '9') { ++p; digits = true; }
    if (p != end && *p == '.') {
        ++p;
        while (p != end && *p >= '0' && *p <= '9') { ++p; digits = true; }
    }
    if (!digits)
        return std::nullopt;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        bool expDigits = false;
        while (p != end && *p >= '0' && *p <= '9') { ++p; expDigits = true; }
        if (!expDigits)
            return std::nullopt;
    }
    if (p != end)
        return std::nullopt;
    const char* numberStart = (*start == '+') ? start + 1 : start;
    double v = 0;
    auto [ptr, ec] = std::from_chars(numberStart, end, v);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

} // namespace

qint64 _asInt(const Json* value, qint64 fallback)
{
    if (!value || value->is_null())
        return fallback;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            return fallback;
        return qint64(std::llround(d)); // halves away from zero
    }
    if (value->is_boolean() || value->is_object() || value->is_array())
        return fallback;
    return parseWholeNumber(json::textForm(*value)).value_or(fallback);
}

double _asDouble(const Json* value, double fallback)
{
    if (!value || value->is_null())
        return fallback;
    if (value->is_number())
        return value->get<double>();
    if (value->is_boolean() || value->is_object() || value->is_array())
        return fallback;
    return parseRealNumber(json::textForm(*value)).value_or(fallback);
}

} // namespace quorvex
