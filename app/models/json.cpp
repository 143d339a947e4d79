/*
 * Turns JSON text into nlohmann values and back, looks up members, converts to and from QVariant,
 * and reads loosely typed values as text, whole numbers or reals. Text enters through parse, whose
 * SAX reader builds the DOM while it counts nesting. Lookups then return pointers into that value,
 * and the lenient readers take such a pointer, nullptr included, and answer with the caller's
 * fallback when nothing usable is there. The QVariant conversions count depth themselves, since a
 * value can also be built without parse. A looked-up pointer holds only while the value it points
 * into stays alive and unchanged.
 */
#include "models/json.h"

#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvex {

namespace json {

namespace {

// Builds the value as nlohmann's own DOM reader does, and gives up at once when an array
// or object opens deeper than the limit. The reader keeps its own stack, so neither it
// nor this recurses.
class DepthLimitedReader {
public:
    // Refers to result through m_dom, so result must outlive the reader. With exceptions off,
    // malformed text sets the error flag that failed() reads instead of throwing.
    explicit DepthLimitedReader(Json& result)
        : m_dom(result, /*allow_exceptions=*/false)
    {
    }

    bool failed() const { return m_tooDeep || m_dom.is_errored(); }

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return m_dom.number_float(v, s); }
    bool string(Json::string_t& v) { return m_dom.string(v); }
    bool binary(Json::binary_t& v) { return m_dom.binary(v); }
    bool key(Json::string_t& v) { return m_dom.key(v); }
    // The order of the && matters: a refused container never reaches m_dom, and the false tells
    // the parser to stop.
    bool start_object(std::size_t n) { return enter() && m_dom.start_object(n); }
    bool end_object()
    {
        // Each close gives its level back, so siblings do not add up: [[],[]] reaches depth 2, not
        // 3.
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n) { return enter() && m_dom.start_array(n); }
    bool end_array()
    {
        --m_depth;
        return m_dom.end_array();
    }
    // A template because the parser reports more than one exception type here: parse_error for bad
    // syntax, out_of_range for a number such as 1e999.
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex)
    {
        return m_dom.parse_error(position, token, ex);
    }

private:
    bool enter()
    {
        // Counts before comparing: the 128th open level passes, the 129th sets m_tooDeep. The flag
        // stays set, so failed() still sees it after the parser has stopped.
        if (++m_depth > kMaxDepth)
            m_tooDeep = true;
        return !m_tooDeep;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    int m_depth = 0;
    bool m_tooDeep = false;
};

} // namespace

std::optional<Json> parse(QByteArrayView text)
{
    Json value;
    DepthLimitedReader reader(value);
    // Returns false as soon as a callback does, and also for text left over after the first value,
    // such as "{} x". The value may be half built by then, so it is dropped.
    const bool complete = Json::sax_parse(text.begin(), text.end(), &reader);
    if (!complete || reader.failed())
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
    // An ordered_json object is searched from front to back, so the cost grows with its number of
    // keys.
    auto it = obj.find(key);
    if (it == obj.end())
        return nullptr;
    // A key holding null still gives a pointer; callers that treat null as missing must test for
    // it.
    return &*it;
}

const Json* pick(const Json& obj, std::initializer_list<std::string_view> keys)
{
    for (auto key : keys) {
        const Json* v = get(obj, key);
        // Only absence and null move on to the next key. False, 0 and "" are answers: {"a": null,
        // "b": 0} picked by a, then b, gives the 0.
        if (v && !v->is_null())
            return v;
    }
    return nullptr;
}

QString textForm(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // Other kinds take their compact JSON form: true gives "true", [1, 2] gives "[1,2]".
    return QString::fromUtf8(dump(value));
}

Json objectAt(const Json& obj, std::string_view key)
{
    const Json* v = get(obj, key);
    if (v && v->is_object())
        return *v;
    return Json::object();
}

std::optional<Json> nestedObject(const Json& obj, std::string_view key)
{
    const Json* v = get(obj, key);
    if (!v || v->is_null())
        return Json::object();
    if (!v->is_object())
        return std::nullopt;
    return *v;
}

Json arrayAt(const Json& obj, std::string_view key)
{
    const Json* v = get(obj, key);
    if (v && v->is_array())
        return *v;
    return Json::array();
}

namespace {

QVariant toVariantAt(const Json& value, int depth);
Json fromVariantAt(const QVariant& value, int depth);

} // namespace

QVariant toVariant(const Json& value) { return toVariantAt(value, 0); }

Json fromVariant(const QVariant& value) { return fromVariantAt(value, 0); }

namespace {

// Arrays and objects below the depth limit become null: no value, however it was built,
// walks deeper than a document may nest.
QVariant toVariantAt(const Json& value, int depth)
{
    // The outermost container is at depth 0, so levels 0 to 127 are converted, the same 128 that
    // parse accepts. A scalar at depth 128 still passes, as it opens no level.
    if ((value.is_array() || value.is_object()) && depth >= kMaxDepth)
        return QVariant::fromValue(nullptr);
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        // A nullptr variant reaches QML as null, where an invalid QVariant would arrive as
        // undefined.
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
            list.append(toVariantAt(item, depth + 1));
        return list;
    }
    case Json::value_t::object: {
        // QVariantMap sorts by key, so the document's key order is lost here: {"b": 1, "a": 2}
        // comes out as a, b.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariantAt(it.value(), depth + 1));
        return map;
    }
    case Json::value_t::binary:
        // Falls to the invalid QVariant below, which fromVariantAt reads back as null.
        break;
    }
    return {};
}

Json fromVariantAt(const QVariant& value, int depth)
{
    // Covers an invalid variant as well as the nullptr variant that toVariantAt writes for null.
    if (!value.isValid() || value.isNull())
        return nullptr;
    const bool nested = value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList
        || value.typeId() == QMetaType::QVariantMap;
    if (nested && depth >= kMaxDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        // Signed kinds widen to 64 bits. The unsigned ones are kept apart, since values above the
        // signed maximum would not fit here.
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
            arr.push_back(fromVariantAt(item, depth + 1));
        return arr;
    }
    case QMetaType::QVariantMap: {
        Json obj = Json::object();
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj[it.key().toStdString()] = fromVariantAt(it.value(), depth + 1);
        return obj;
    }
    default:
        break;
    }
    // Catches other map-like types, such as QVariantHash. The depth is passed on unchanged because
    // it is the same container in another type, and the second pass ends in the QVariantMap case
    // instead of coming back here.
    if (value.canConvert<QVariantMap>() && value.typeId() != QMetaType::QString) {
        if (depth >= kMaxDepth)
            return nullptr;
        return fromVariantAt(value.toMap(), depth);
    }
    return value.toString().toStdString();
}

} // namespace

} // namespace json

QString _asStr(const Json* value, const QString& fallback)
{
    if (!value || value->is_null())
        return fallback;
    // Trimmed before the test, so a string of blanks gives the fallback; asOptStr keeps such a
    // string.
    const QString text = json::textForm(*value).trimmed();
    return text.isEmpty() ? fallback : text;
}

std::optional<QString> asOptStr(const Json* value)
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
    // Refuses a lone sign, which the loops below would let through as 0.
    if (begin == end)
        return std::nullopt;
    for (const char* p = begin; p != end; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    // Read as negative, so the smallest number fits; out of range saturates.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    qint64 v = 0;
    for (const char* p = begin; p != end; ++p) {
        const int digit = *p - '0';
        // True when the next step would pass lowest; division rounds toward zero, which makes the
        // limit exact. With v at -922337203685477580, digit 8 gives the limit -922337203685477580
        // and is taken, while digit 9 gives -922337203685477579 and saturates.
        if (v < (lowest + digit) / 10)
            return negative ? lowest : highest;
        v = v * 10 - digit;
    }
    if (negative)
        return v;
    // Without a minus, lowest stands for 9223372036854775808, one past the maximum, and negating
    // it would overflow.
    return v == lowest ? highest : -v;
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
    // Digits on one side of the point are enough: "5." and ".5" pass, "." and "+" do not.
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
    // from_chars accepts a leading minus but no plus. At least one digit was read by now, so
    // *start exists.
    const char* numberStart = (*start == '+') ? start + 1 : start;
    double v = 0;
    auto [ptr, ec] = std::from_chars(numberStart, end, v);
    // "1e999" fits the grammar but not a double; from_chars reports it as out of range and nothing
    // is returned.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

} // namespace

qint64 _asInt(const Json* value, qint64 fallback)
{
    if (!value || value->is_null())
        return fallback;
    // Numbers past the signed range saturate rather than wrap.
    if (value->is_number_unsigned()) {
        const std::uint64_t u = value->get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    // Also true for unsigned values, so this must stay after the unsigned test, or large ones
    // would turn negative.
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d))
            return fallback;
        // The literal rounds to 2^63 as a double, the first value past the range, so >= is the
        // exact test. llround needs a result that fits, hence both limits come first.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(std::llround(d)); // halves away from zero
    }
    if (value->is_boolean() || value->is_object() || value->is_array())
        return fallback;
    // A string must itself be a whole number: "12" gives 12 but "12.7" the fallback, whereas the
    // JSON number 12.7 is rounded to 13.
    return parseWholeNumber(json::textForm(*value)).value_or(fallback);
}

double _asDouble(const Json* value, double fallback)
{
    if (!value || value->is_null())
        return fallback;
    // Integers are converted too; beyond 2^53 not every whole number has its own double.
    if (value->is_number())
        return value->get<double>();
    if (value->is_boolean() || value->is_object() || value->is_array())
        return fallback;
    return parseRealNumber(json::textForm(*value)).value_or(fallback);
}

} // namespace quorvex
