#include "screens/ops/allocate_limits_sheet_state.h"

#include "controller/billing_area.h"
#include "screens/ops/billing_rules.h"

namespace quorvex {

AllocateLimitsSheetState::AllocateLimitsSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void AllocateLimitsSheetState::setTenant(const TenantBilling& tenant)
{
    m_tenant = tenant;
    m_mode = tenant.billingMode.toLower();
    m_budget = BillingRules::fieldText(tenant.monthlyBudgetLimit);
    m_credit = BillingRules::fieldText(tenant.creditLimit);
    m_daily = BillingRules::fieldText(tenant.dailySpendLimit);
    Q_EMIT changed();
}

void AllocateLimitsSheetState::setBudgetText(const QString& text)
{
    if (text == m_budget)
        return;
    m_budget = text;
    m_budgetProblem.clear(); // said again at the next Save
    Q_EMIT changed();
}

void AllocateLimitsSheetState::setCreditText(const QString& text)
{
    if (text == m_credit)
        return;
    m_credit = text;
    m_creditProblem.clear(); // said again at the next Save
    Q_EMIT changed();
}

void AllocateLimitsSheetState::setDailyText(const QString& text)
{
    if (text == m_daily)
        return;
    m_daily = text;
    m_dailyProblem.clear(); // said again at the next Save
    Q_EMIT changed();
}

QString AllocateLimitsSheetState::subtitle() const { return BillingRules::limitsSubtitle(m_tenant); }

QString AllocateLimitsSheetState::creditHelp() const { return BillingRules::creditHelp(m_mode); }

void AllocateLimitsSheetState::chooseMode(const QString& mode)
{
    if (mode != QLatin1String("prepaid") && mode != QLatin1String("postpaid"))
        return;
    m_mode = mode;
    m_credit = BillingRules::creditAfterModeChange(mode, m_credit);
    m_creditProblem.clear();
    Q_EMIT changed();
}

void AllocateLimitsSheetState::save()
{
    if (m_save.busy())
        return;
    // Read exactly; a text that is no amount is refused at its field rather than saved as
    // some default. Zero or a negative limit is sent as typed; prepaid sends no credit, so
    // its field is not read.
    const bool prepaid = m_mode == QLatin1String("prepaid");
    const std::optional<double> budget = BillingRules::limitAmount(m_budget);
    const std::optional<double> credit = prepaid ? std::optional<double>(0.0) : BillingRules::limitAmount(m_credit);
    const std::optional<double> daily = BillingRules::limitAmount(m_daily);
    m_budgetProblem = BillingRules::limitProblem(m_budget);
    m_creditProblem = prepaid ? QString() : BillingRules::limitProblem(m_credit);
    m_dailyProblem = BillingRules::limitProblem(m_daily);
    Q_EMIT changed();
    if (!budget || !credit || !daily) {
        Q_EMIT refused(!budget ? QStringLiteral("budget") : !credit ? QStringLiteral("credit") : QStringLiteral("daily"));
        return;
    }
    m_save.run([area = billing(), id = m_tenant.id, mode = m_mode, budget = *budget, credit = *credit, daily = *daily] {
        return area->allocateTenantBillingLimits(id, mode, budget, credit, daily);
    },
               [this](const QString& text) { Q_EMIT finished(text); });
}

} // namespace quorvex
