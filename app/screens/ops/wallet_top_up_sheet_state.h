#pragma once

// The wallet top-up sheet's state (UI thread), made with each opening: the amount and note
// texts, the amount field's message, and the two steps of Confirm: the biometric check of
// sensitive actions, then the top-up, whose text the page shows as the sheet closes.

#include "models/ops_models.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class WalletTopUpSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::TenantBilling tenant READ tenant WRITE setTenant NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(QString amountProblem READ amountProblem NOTIFY changed)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit WalletTopUpSheetState(QObject* parent = nullptr);

    TenantBilling tenant() const { return m_tenant; }
    void setTenant(const TenantBilling& tenant);
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    QString note() const { return m_note; }
    void setNote(const QString& note);
    QString amountProblem() const { return m_problem; }
    // From the check's answer until the top-up's.
    bool processing() const { return m_processing; }
    QString subtitle() const;

    // An amount chip: its figures replace the amount text.
    Q_INVOKABLE void chooseAmount(const QString& amount);
    // Confirm Wallet Credit.
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    // The top-up answered: close the sheet and show the text on the page.
    void finished(const QString& text);
    // A notice for the page while the sheet stays.
    void noticeRequested(const QString& text);

private:
    TenantBilling m_tenant;
    QString m_amountText = QStringLiteral("250.00");
    QString m_note = QStringLiteral("Enterprise SIP Wallet Credit");
    QString m_problem;
    bool m_processing = false;
    ScreenAction m_verify{this};
    ScreenAction m_topUp{this};
};

} // namespace quorvex
