#pragma once

// The billing page's state (UI thread): the billing-mode filter, the summary's texts over
// every tenant and the filtered tenants as a list model that changes only in the rows that
// changed, the super administrator's flag, and the page's fetch and pull-to-refresh. It
// follows the billing area's tenants (`tenantsChanged`) and announces only a change of them.

#include "models/ops_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class BillingTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString billingModeFilter READ billingModeFilter NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool isSuperAdmin READ isSuperAdmin NOTIFY changed)
    // The companies came back too large to read: the page says so above the cards.
    Q_PROPERTY(bool tenantsTooLarge READ tenantsTooLarge NOTIFY changed)
    Q_PROPERTY(QString liquidity READ liquidity NOTIFY tenantsChanged)
    Q_PROPERTY(QString spendOverAllocated READ spendOverAllocated NOTIFY tenantsChanged)
    Q_PROPERTY(QString activePlans READ activePlans NOTIFY tenantsChanged)
    // The tenants the filter passes, in the controller's order.
    Q_PROPERTY(quorvex::RecordListModel* tenants READ tenants CONSTANT)

public:
    explicit BillingTabState(QObject* parent = nullptr);

    QString billingModeFilter() const { return m_filter; }
    bool refreshing() const { return m_pull.busy(); }
    bool isSuperAdmin() const { return m_superAdmin; }
    bool tenantsTooLarge() const { return m_tenantsTooLarge; }
    QString liquidity() const;
    QString spendOverAllocated() const;
    QString activePlans() const;
    RecordListModel* tenants() { return &m_shown; }

    // The page is on screen: one fetch on the next turn, skipped if the page went by then.
    Q_INVOKABLE void pageShown();
    // Pull-to-refresh; the indicator stays until the fetch ends.
    Q_INVOKABLE void refresh();
    // Any chip sets the filter to its word, the selected one too.
    Q_INVOKABLE void setBillingModeFilter(const QString& filter);

    // Takes the controller's tenants (what a billing notification does; public for the
    // benchmark).
    void applyTenants(const QList<TenantBilling>& tenants);

Q_SIGNALS:
    void tenantsChanged();

protected:
    void controllerReplaced() override;

private:
    void read();
    void readRole();

    QList<QMetaObject::Connection> m_listeners;
    QString m_filter = QStringLiteral("ALL");
    bool m_superAdmin = false;
    bool m_tenantsTooLarge = false;
    QList<TenantBilling> m_all;
    bool m_hasTenants = false;
    RecordListModelOf<TenantBilling> m_shown{QByteArrayLiteral("id")};
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}}; // the page's own fetch
    ScreenAction m_pull{this, {.overlap = ScreenAction::Overlap::NewestWins}};
};

} // namespace quorvex
