/*
 * Fills the ledger sheet from the transactions the controller holds at the first successful
 * start(). The tenant filter has to be set before that call, because its setter stores and
 * announces the id without filtering the rows again.
 */
#include "screens/ops/wallet_ledger_sheet_state.h"

#include "controller/billing_area.h"
#include "screens/ops/billing_rules.h"

namespace quorvex {

WalletLedgerSheetState::WalletLedgerSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void WalletLedgerSheetState::setFilterTenantId(const QString& id)
{
    if (id == m_filterTenantId)
        return;
    m_filterTenantId = id;
    Q_EMIT changed();
}

void WalletLedgerSheetState::setTenantTitle(const QString& title)
{
    if (title == m_tenantTitle)
        return;
    m_tenantTitle = title;
    Q_EMIT changed();
}

QString WalletLedgerSheetState::title() const { return BillingRules::ledgerTitle(m_tenantTitle); }

QString WalletLedgerSheetState::entriesPill() const { return BillingRules::entriesPill(int(m_entries.rowCount())); }

bool WalletLedgerSheetState::listTooLarge() const
{
    const BillingArea* area = billing();
    // Asked of the billing area at each read, unlike the rows, which stay as start() took them.
    return area && area->tooLarge(BillingList::Transactions);
}

void WalletLedgerSheetState::start()
{
    BillingArea* area = billing();
    // Without a billing area m_started stays false, so a later call can still fill the sheet.
    if (m_started || !area)
        return;
    m_started = true;
    showEntries(area->transactions());
}

void WalletLedgerSheetState::showEntries(const QList<WalletTransaction>& transactions)
{
    m_entries.setRecords(BillingRules::ledgerFor(transactions, m_filterTenantId));
    Q_EMIT changed();
}

} // namespace quorvex
