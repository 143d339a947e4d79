/*
 * Turns tenants' billing figures into the texts, tones and fill shares that the billing screens
 * show, and reads typed amounts back into numbers. It keeps no state: results depend on the
 * arguments alone. Display runs through money(), which handles missing amounts and the sign of
 * zero, while ledger entries have their own signed form. For input, an amount reader returns
 * nothing for a text it refuses, and the matching problem method calls that same reader, so
 * message and value cannot disagree.
 */
#include "screens/ops/billing_rules.h"

#include "models/input_rules.h"
#include "models/money.h"
#include "theme/pbx_palette.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

// Figures in the dollar's own style, grouped by thousands ("1,842.35").
const QLocale& dollarFigures()
{
    // A fixed locale keeps the dollar figures the same whatever language the system uses; it is
    // built once, at first use.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}

// What a tenant's amount is not (records::money): left out of the sum, shown as unavailable.
const QString kUnavailable = QStringLiteral("Unavailable");

// The member pointer picks the field, so one loop serves balances, spend and budgets. One NaN
// would turn the whole sum into NaN, hence the check; with no finite amount at all the sum is 0.
double sumOf(const QList<TenantBilling>& tenants, double TenantBilling::*field)
{
    double total = 0;
    for (const TenantBilling& tenant : tenants)
        if (std::isfinite(tenant.*field))
            total += tenant.*field;
    return total;
}

} // namespace

QStringList BillingRules::filterWords()
{
    return {QStringLiteral("ALL"), QStringLiteral("PREPAID"), QStringLiteral("POSTPAID")};
}

bool BillingRules::passesFilter(const TenantBilling& tenant, const QString& filter)
{
    // Only the tenant's side is upper-cased, so the filter must be one of filterWords() as
    // written: "prepaid" on a tenant passes "PREPAID".
    return filter == QLatin1String("ALL") || tenant.billingMode.toUpper() == filter;
}

QList<TenantBilling> BillingRules::filterTenants(const QList<TenantBilling>& tenants, const QString& filter)
{
    if (filter == QLatin1String("ALL"))
        return tenants;
    QList<TenantBilling> out;
    for (const TenantBilling& tenant : tenants)
        if (passesFilter(tenant, filter))
            out.append(tenant);
    return out;
}

QString BillingRules::money(double value, int decimals)
{
    if (!std::isfinite(value))
        return kUnavailable;
    // A sum that rounds to zero reads as zero, never "-0.00".
    const double shown = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    // With two decimals the threshold is 0.005: -0.004 gives "$0.00", while -0.006 gives "$-0.01".
    // A minus sign stands after the dollar sign.
    return QStringLiteral("$") + dollarFigures().toString(shown, 'f', decimals);
}

QString BillingRules::liquidity(const QList<TenantBilling>& tenants)
{
    return money(sumOf(tenants, &TenantBilling::walletBalance), 2);
}

QString BillingRules::spendOverAllocated(const QList<TenantBilling>& tenants)
{
    return money(sumOf(tenants, &TenantBilling::currentMonthSpend), 0) + QStringLiteral(" / ")
        + money(sumOf(tenants, &TenantBilling::monthlyBudgetLimit), 0);
}

QString BillingRules::activePlans(const QList<TenantBilling>& tenants)
{
    // Whatever is not postpaid counts as prepaid, an empty mode included, so the two numbers add
    // up to the number of tenants.
    const auto postpaid = std::count_if(tenants.cbegin(), tenants.cend(), [](const TenantBilling& t) { return isPostpaid(t); });
    return QStringLiteral("%1 Prepaid \u2022 %2 Postpaid").arg(tenants.size() - postpaid).arg(postpaid);
}

bool BillingRules::isPostpaid(const TenantBilling& tenant) { return tenant.billingMode.toLower() == QLatin1String("postpaid"); }

QString BillingRules::tenantSubtitle(const TenantBilling& tenant)
{
    return QStringLiteral("%1 \u2022 %2 Exts \u2022 %3 CDRs").arg(tenant.domain).arg(tenant.extensionCount).arg(tenant.callCount);
}

QString BillingRules::walletText(const TenantBilling& tenant) { return money(tenant.walletBalance, 2); }

QString BillingRules::creditText(const TenantBilling& tenant) { return money(tenant.creditLimit, 0); }

QString BillingRules::dailyCapText(const TenantBilling& tenant) { return money(tenant.dailySpendLimit, 0) + QStringLiteral("/d"); }

// Takes a ratio, not a percentage: 0.825 gives 82.5. The cap of 999 keeps the text short, and a
// ratio that is not finite gives 0.
double BillingRules::budgetPercent(double ratio)
{
    const double percent = ratio * 100;
    return std::isfinite(percent) ? std::clamp(percent, 0.0, 999.0) : 0.0;
}

QString BillingRules::budgetLine(const TenantBilling& tenant)
{
    return QStringLiteral("%1 / %2 (%3%)")
        .arg(money(tenant.currentMonthSpend, 2), money(tenant.monthlyBudgetLimit, 2),
             QString::number(budgetPercent(tenant.budgetUsageRatio()), 'f', 1));
}

// The bounds belong to the more severe tone: exactly 0.9 is critical and exactly 0.7 is a warning.
QColor BillingRules::budgetTone(double ratio)
{
    if (ratio >= 0.9)
        return StatusTone::critical();
    if (ratio >= 0.7)
        return StatusTone::warning();
    return StatusTone::good();
}

// The fill stops at full where the percentage goes on: a ratio of 1.3 fills 1.0 while
// budgetPercent() gives 130.
double BillingRules::budgetFill(double ratio) { return std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0; }

QList<WalletTransaction> BillingRules::ledgerFor(const QList<WalletTransaction>& transactions, const QString& filterTenantId)
{
    // An empty id means no tenant is chosen, so the whole ledger is shown.
    if (filterTenantId.isEmpty())
        return transactions;
    QList<WalletTransaction> out;
    for (const WalletTransaction& entry : transactions)
        if (entry.tenantId == filterTenantId)
            out.append(entry);
    return out;
}

QString BillingRules::ledgerTitle(const QString& tenantTitle)
{
    return tenantTitle.isEmpty() ? QStringLiteral("Global Wallet Transaction Ledger")
                                 : QStringLiteral("Ledger \u2022 ") + tenantTitle;
}

QString BillingRules::entriesPill(int count) { return QStringLiteral("%1 ENTRIES").arg(count); }

QString BillingRules::ledgerAmount(double amount)
{
    if (!std::isfinite(amount))
        return kUnavailable;
    // The sign is written here once; the figures are the amount's size.
    const bool credit = !(amount < 0);
    const double size = std::abs(amount);
    // Amounts under a dollar get four decimals so that small charges do not vanish in rounding:
    // -0.0125 reads "$-0.0125" and 12.5 reads "+$12.50". Zero takes the plus sign.
    const int decimals = size >= 1 ? 2 : 4;
    return (credit ? QStringLiteral("+$") : QStringLiteral("$-")) + dollarFigures().toString(size, 'f', decimals);
}

QString BillingRules::ledgerSubtitle(const WalletTransaction& entry)
{
    return entry.companyName + QStringLiteral(" \u2022 Bal: ") + money(entry.balanceAfter, 2);
}

QStringList BillingRules::amountChips()
{
    return {QStringLiteral("50.00"), QStringLiteral("100.00"), QStringLiteral("250.00"), QStringLiteral("500.00"),
            QStringLiteral("1000.00")};
}

QString BillingRules::topUpSubtitle(const TenantBilling& tenant)
{
    return tenant.companyName + QStringLiteral(" \u2022 Current Balance: ") + money(tenant.walletBalance, 2);
}

std::optional<double> BillingRules::topUpAmount(const QString& text)
{
    // Dollars and cents: a third decimal is no amount a wallet can be credited with.
    const qsizetype point = text.trimmed().indexOf(QLatin1Char('.'));
    // Counts the characters after the first point, trimmed so that trailing spaces do not count as
    // decimals: "250.00" has 6 - 3 - 1 = 2 and goes on, "250.005" has 3 and is refused.
    if (point >= 0 && text.trimmed().size() - point - 1 > 2)
        return std::nullopt;
    const std::optional<double> amount = quorvex::money::parse(text, false);
    if (!amount || !input_rules::isTopUpAmount(*amount))
        return std::nullopt;
    return amount;
}

QString BillingRules::topUpProblem(const QString& text)
{
    return topUpAmount(text) ? QString() : QStringLiteral("Enter an amount above zero, such as 250.00.");
}

QString BillingRules::authorizeReason(double amount, const QString& companyName)
{
    // Unlike money(), this writes no thousands separators: 1500 reads "$1500.00".
    return QStringLiteral("Authorize wallet credit of $") + QString::number(amount, 'f', 2) + QStringLiteral(" for ")
        + companyName;
}

QString BillingRules::limitsSubtitle(const TenantBilling& tenant)
{
    return tenant.companyName + QStringLiteral(" (") + tenant.domain + QLatin1Char(')');
}

QString BillingRules::creditHelp(const QString& mode)
{
    return mode == QLatin1String("prepaid") ? QStringLiteral("Prepaid accounts enforce $0 overdraft unless switched to Postpaid")
                                            : QStringLiteral("Maximum postpaid invoice credit line before call throttling");
}

// For callers that need some number whatever was typed; limitAmount() is the strict reader, which
// reports a refusal and limits the decimals.
double BillingRules::limitValue(const QString& text, double fallback) { return quorvex::money::parse(text, true).value_or(fallback); }

std::optional<double> BillingRules::limitAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    if (point >= 0 && trimmed.size() - point - 1 > 2)
        return std::nullopt;
    // The result stays optional so that a caller can tell a refused text from a typed zero.
    return quorvex::money::parse(trimmed, true);
}

QString BillingRules::limitProblem(const QString& text)
{
    return limitAmount(text) ? QString() : QStringLiteral("Enter an amount in dollars, such as 1000.00.");
}

QString BillingRules::creditAfterModeChange(const QString& mode, const QString& creditText)
{
    // Written as "not above zero" so that zero, negative and unreadable texts are all replaced:
    // "0.00" becomes "2500.00", "750.00" stays. A change to prepaid leaves the text alone, so
    // switching back finds it again.
    if (mode == QLatin1String("postpaid") && !(limitValue(creditText, 0) > 0))
        return QStringLiteral("2500.00");
    return creditText;
}

// Plain digits without a dollar sign or grouping, as this fills an editable field: 1000 gives
// "1000.00", within the two decimals limitAmount() allows.
QString BillingRules::fieldText(double value) { return QString::number(value, 'f', 2); }

} // namespace quorvex
