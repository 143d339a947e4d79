/*
 * Holds the checks behind the money and address rules, as plain functions without state.
 */
#include "models/input_rules.h"

#include <QUrl>

#include <cmath>

namespace quorvex::input_rules {

bool isTopUpAmount(double amount) { return std::isfinite(amount) && amount > 0 && amount < kMaxAmount; }

bool isLimitAmount(double amount) { return std::isfinite(amount) && std::abs(amount) < kMaxAmount; }

bool isHttpsAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return false;
    // Inner blanks are refused before parsing because TolerantMode would quietly encode a space as
    // %20 and accept it.
    for (const QChar ch : address)
        if (ch.isSpace())
            return false;
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty();
}

} // namespace quorvex::input_rules
