#include "screens/pbx/quick_sheet_numbers.h"

#include "screens/pbx/pbx_form_fields.h"

#include <cmath>
#include <limits>

namespace quorvex::QuickSheetNumbers {

namespace {

// "NaN", "inf", "-Infinity" ... in any letter case: QString::toDouble reads some of them
// and not others.
bool namesNoFiniteNumber(QString text)
{
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    text = text.toLower();
    return text == QLatin1String("nan") || text == QLatin1String("inf") || text == QLatin1String("infinity");
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// What a text that reads as a number, but not as one to use, says: refused (true) or no
// number at all (false).
bool refusedNumber(const QString& trimmed)
{
    if (namesNoFiniteNumber(trimmed))
        return true;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Too large for a double reads as infinity, not ok.
    if (!ok)
        return std::isinf(value);
    return !std::isfinite(value) || std::signbit(value);
}

} // namespace

std::optional<double> amountOr(const QString& text, double fallback)
{
    const QString trimmed = text.trimmed();
    if (refusedNumber(trimmed))
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? value : fallback;
}

std::optional<int> wholeOr(const QString& text, int fallback)
{
    const QString trimmed = text.trimmed();
    if (const std::optional<qint64> n = PbxFormFields::wholeNumber(trimmed)) {
        if (*n > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(*n);
    }
    // Digits only and still no number: too many of them.
    if (allDigits(trimmed) || refusedNumber(trimmed))
        return std::nullopt;
    return fallback;
}

} // namespace quorvex::QuickSheetNumbers
