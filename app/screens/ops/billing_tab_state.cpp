/*
 * Keeps the billing page's data in step with the billing area. A new controller has its signals
 * connected and is then read at once; later notifications come through the same two readers, one
 * for the tenants and the too-large flag, one for the role. The full tenant list feeds the summary
 * texts, while the row model gets only what the filter passes, so choosing a chip never alters the
 * totals.
 */
#include "screens/ops/billing_tab_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "screens/ops/billing_rules.h"

#include <QTimer>

namespace quorvex {

BillingTabState::BillingTabState(QObject* parent)
    : ScreenState(parent)
{
    // A billing-mode chip swaps most of the cards: the cards shown take the new tenants.
    m_shown.setLargeChange(RecordListModel::LargeChange::Rewrite);
}

void BillingTabState::controllerReplaced()
{
    // Drops the former controller's connections first, or it could still trigger reads for as long
    // as it lives.
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    if (QuorvexController* c = controller()) {
        m_listeners << connect(c->billing(), &BillingArea::tenantsChanged, this, &BillingTabState::read);
        m_listeners << connect(c, &QuorvexController::sessionChanged, this, &BillingTabState::readRole);
    }
    // The signals report later changes only, so the present values are read here.
    read();
    readRole();
}

void BillingTabState::read()
{
    BillingArea* area = billing();
    if (!area)
        return;
    if (const bool tooLarge = area->tooLarge(BillingList::Tenants); tooLarge != m_tenantsTooLarge) {
        m_tenantsTooLarge = tooLarge;
        Q_EMIT changed();
    }
    applyTenants(area->tenants());
}

void BillingTabState::readRole()
{
    // No controller or no signed-in user counts as not being super administrator.
    const QuorvexController* c = controller();
    const bool super = c && c->user() && c->user()->role == QLatin1String("super_admin");
    if (super == m_superAdmin)
        return;
    m_superAdmin = super;
    Q_EMIT changed();
}

void BillingTabState::applyTenants(const QList<TenantBilling>& tenants)
{
    // m_hasTenants lets the first list through even when it is empty and so equal to the initial
    // m_all.
    if (m_hasTenants && tenants == m_all)
        return;
    // Stored before the signal, because the summary getters compute from m_all when they are read.
    m_all = tenants;
    m_hasTenants = true;
    m_shown.setRecords(BillingRules::filterTenants(m_all, m_filter));
    Q_EMIT tenantsChanged();
}

QString BillingTabState::liquidity() const { return BillingRules::liquidity(m_all); }

QString BillingTabState::spendOverAllocated() const { return BillingRules::spendOverAllocated(m_all); }

QString BillingTabState::activePlans() const { return BillingRules::activePlans(m_all); }

void BillingTabState::pageShown()
{
    // After the first frame; a page gone by then fetches nothing.
    QTimer::singleShot(0, this, [this] { m_load.run([area = billing()] { return area->fetchBillingData(); }, [] {}); });
}

void BillingTabState::refresh() { m_pull.run([area = billing()] { return area->fetchBillingData(); }, [] {}); }

void BillingTabState::setBillingModeFilter(const QString& filter)
{
    if (!BillingRules::filterWords().contains(filter))
        return;
    if (filter != m_filter) {
        m_filter = filter;
        m_shown.setRecords(BillingRules::filterTenants(m_all, m_filter));
    }
    // Emitted for the selected word too, though the rows are then left alone.
    Q_EMIT changed();
}

} // namespace quorvex
