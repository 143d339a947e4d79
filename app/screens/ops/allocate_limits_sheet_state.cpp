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
    Q_EMIT changed();
}

void AllocateLimitsSheetState::setCreditText(const QString& text)
{
    if (text == m_credit)
        return;
    m_credit = text;
    Q_EMIT changed();
}

void AllocateLimitsSheetState::setDailyText(const QString& text)
{
    if (text == m_daily)
        return;
    m_daily = text;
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
    Q_EMIT changed();
}

void AllocateLimitsSheetState::save()
{
    // Read exactly; what does not read as a number takes the default, and zero or a
    // negative limit is sent as typed.
    const double budget = BillingRules::limitValue(m_budget, 1000);
    const double credit = m_mode == QLatin1String("prepaid") ? 0.0 : BillingRules::limitValue(m_credit, 2500);
    const double daily = BillingRules::limitValue(m_daily, 100);
    m_save.run([area = billing(), id = m_tenant.id, mode = m_mode, budget, credit, daily] {
        return area->allocateTenantBillingLimits(id, mode, budget, credit, daily);
    },
               [this](const QString& text) { Q_EMIT finished(text); });
}

} // namespace quorvex
