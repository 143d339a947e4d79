#pragma once

// The billing page's rules (fixed, no state): the money texts of the summary, the tenant
// cards and the ledger, the budget's percent and tone, which tenants a billing-mode chip
// passes, which entries a tenant's ledger holds, and how the top-up and limits sheets read
// the amounts typed into them. Table-tested without a window.

#include "models/ops_models.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class BillingRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "ALL", "PREPAID", "POSTPAID".
    Q_INVOKABLE static QStringList filterWords();
    // "ALL" passes every tenant; another word the tenants whose mode in capitals is it.
    static bool passesFilter(const TenantBilling& tenant, const QString& filter);
    static QList<TenantBilling> filterTenants(const QList<TenantBilling>& tenants, const QString& filter);

    // "$" and the figures grouped by thousands; a negative amount keeps its minus behind
    // the "$" ("$-5.00").
    Q_INVOKABLE static QString money(double value, int decimals);

    // The summary over every tenant: the wallets' sum (2 decimals), "$<spend> / $<budget>"
    // (0 decimals) and "<n> Prepaid • <m> Postpaid" (m counts "postpaid" in any case).
    static QString liquidity(const QList<TenantBilling>& tenants);
    static QString spendOverAllocated(const QList<TenantBilling>& tenants);
    static QString activePlans(const QList<TenantBilling>& tenants);

    // A tenant's card.
    Q_INVOKABLE static bool isPostpaid(const quorvex::TenantBilling& tenant);
    // "<domain> • <n> Exts • <m> CDRs".
    Q_INVOKABLE static QString tenantSubtitle(const quorvex::TenantBilling& tenant);
    Q_INVOKABLE static QString walletText(const quorvex::TenantBilling& tenant);
    Q_INVOKABLE static QString creditText(const quorvex::TenantBilling& tenant);
    // "$<cap>/d".
    Q_INVOKABLE static QString dailyCapText(const quorvex::TenantBilling& tenant);
    // 100 times the ratio, held between 0 and 999.
    static double budgetPercent(double ratio);
    // "$<spend> / $<budget> (<percent>%)", amounts at 2 decimals, the percent at 1.
    Q_INVOKABLE static QString budgetLine(const quorvex::TenantBilling& tenant);
    // 0.9 and above critical, 0.7 and above warning, else good.
    Q_INVOKABLE static QColor budgetTone(double ratio);
    // The bar's filled part: the ratio held between 0 and 1.
    Q_INVOKABLE static double budgetFill(double ratio);

    // The ledger: the transactions of one tenant (all of them without an id), in order.
    static QList<WalletTransaction> ledgerFor(const QList<WalletTransaction>& transactions,
                                              const QString& filterTenantId);
    // "Ledger • <title>", or "Global Wallet Transaction Ledger" without one.
    Q_INVOKABLE static QString ledgerTitle(const QString& tenantTitle);
    Q_INVOKABLE static QString entriesPill(int count);
    // "+" for 0 or more, "$", the amount's figures: 2 decimals from one unit up, 4 below
    // it; a charge keeps one minus behind the "$" ("$-0.0293", "+$25.00").
    Q_INVOKABLE static QString ledgerAmount(double amount);
    // "<company> • Bal: $<balance after>".
    Q_INVOKABLE static QString ledgerSubtitle(const quorvex::WalletTransaction& entry);

    // The top-up sheet.
    Q_INVOKABLE static QStringList amountChips();
    // "<company> • Current Balance: $<balance>".
    Q_INVOKABLE static QString topUpSubtitle(const quorvex::TenantBilling& tenant);
    // The amount a top-up's text stands for: above zero, dollars and cents, read exactly.
    static std::optional<double> topUpAmount(const QString& text);
    // What the amount field says of a text the button refuses; empty for a good one.
    Q_INVOKABLE static QString topUpProblem(const QString& text);
    static QString authorizeReason(double amount, const QString& companyName);

    // The limits sheet.
    // "<company> (<domain>)".
    Q_INVOKABLE static QString limitsSubtitle(const quorvex::TenantBilling& tenant);
    // The credit field's help line for the mode shown.
    Q_INVOKABLE static QString creditHelp(const QString& mode);
    // A limit's text, read exactly (a sign is allowed), or `fallback` when it does not read
    // as a number.
    static double limitValue(const QString& text, double fallback);
    // A limit the sheet sends: dollars and cents, a "-" allowed (zero and negatives go as
    // typed); nothing for any other text ("+500", "5e2", "100.123", more digits than kept).
    static std::optional<double> limitAmount(const QString& text);
    // What a limit field says of a text Save refuses; empty for a good one.
    static QString limitProblem(const QString& text);
    // The credit text after choosing `mode`: "2500.00" when switching to postpaid with a
    // credit that reads as 0 or less; else as it was.
    Q_INVOKABLE static QString creditAfterModeChange(const QString& mode, const QString& creditText);
    // A stored limit as the sheet's field starts with it: 2 decimals, no grouping.
    Q_INVOKABLE static QString fieldText(double value);
};

} // namespace quorvex
