/*
 * Reads JSON values and raw numbers into bounded or optional results. A value that can't be used
 * ends as 0, NaN, nullopt or an empty list, depending on the reader. The functions keep no state,
 * so they can be called in any order; those taking a pointer treat null as a missing value.
 */
#include "models/record_readers.h"

#include "config/app_config.h"
#include "models/input_rules.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorvex::records {

qint64 count(qint64 value) { return std::clamp<qint64>(value, 0, kMaxCount); }

double percent(double value)
{
    if (!(value > 0)) // NaN too
        return 0;
    return std::min(value, 100.0);
}

double money(double value)
{
    // The limit is exclusive and applies to the magnitude: -5 passes, exactly kMaxAmount or its
    // negative becomes NaN.
    return std::isfinite(value) && std::abs(value) < input_rules::kMaxAmount ? value : std::nan("");
}

QStringList textList(const Json* value, bool keepEmpty)
{
    QStringList out;
    if (!value || !value->is_array())
        return out;
    out.reserve(qsizetype(value->size()));
    for (const auto& item : *value) {
        QString text = json::textForm(item);
        if (keepEmpty || !text.isEmpty())
            out.append(std::move(text));
    }
    return out;
}

std::optional<qint64> wholeFromText(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    // Must come before the integer test, which is true for unsigned values as well: get<qint64>()
    // would turn one above the qint64 maximum into a negative number.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (!value->is_string())
        return std::nullopt; // a real number's text has a fraction; true/false, objects and arrays are no numbers
    const QByteArray text = QString::fromStdString(value->get_ref<const std::string&>()).trimmed().toLatin1();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const char* digits = begin;
    if (begin != end && *begin == '+')
        digits = ++begin; // from_chars takes no '+'
    else if (begin != end && *begin == '-')
        digits = begin + 1;
    // Empty text, or a sign with nothing after it.
    if (digits == end)
        return std::nullopt;
    // Catches "+-5": with the plus skipped, from_chars would accept the remaining "-5".
    for (const char* p = digits; p != end; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    qint64 v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    // Digits alone can still overflow: "9223372036854775808" is one above the maximum and reads as
    // absent.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

std::optional<double> optionalReal(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    // NaN is the fallback because 0 is a valid reading and could not mark failure.
    const double v = _asDouble(value, std::nan(""));
    if (std::isnan(v))
        return std::nullopt;
    return v;
}

QString localIsoNow()
{
    // Qt keeps milliseconds only, so the microsecond digits never appear.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString serviceHost()
{
    return AppConfig::serviceUrl().host();
}

} // namespace quorvex::records
