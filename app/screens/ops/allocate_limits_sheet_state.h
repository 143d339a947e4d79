#pragma once

// The super administrator's budget and limits sheet (UI thread), made with each opening:
// the billing mode and the three limit texts, starting from the tenant's, and Save, whose
// text the page shows as the sheet closes.

#include "models/ops_models.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class AllocateLimitsSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Set once, at opening: the fields start from it.
    Q_PROPERTY(quorvex::TenantBilling tenant READ tenant WRITE setTenant NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString budgetText READ budgetText WRITE setBudgetText NOTIFY changed)
    Q_PROPERTY(QString creditText READ creditText WRITE setCreditText NOTIFY changed)
    Q_PROPERTY(QString dailyText READ dailyText WRITE setDailyText NOTIFY changed)
    // What each field says of a text the last Save refused; cleared as the field is edited.
    Q_PROPERTY(QString budgetProblem READ budgetProblem NOTIFY changed)
    Q_PROPERTY(QString creditProblem READ creditProblem NOTIFY changed)
    Q_PROPERTY(QString dailyProblem READ dailyProblem NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString creditHelp READ creditHelp NOTIFY changed)

public:
    explicit AllocateLimitsSheetState(QObject* parent = nullptr);

    TenantBilling tenant() const { return m_tenant; }
    void setTenant(const TenantBilling& tenant);
    QString mode() const { return m_mode; }
    QString budgetText() const { return m_budget; }
    void setBudgetText(const QString& text);
    QString creditText() const { return m_credit; }
    void setCreditText(const QString& text);
    QString dailyText() const { return m_daily; }
    void setDailyText(const QString& text);
    QString budgetProblem() const { return m_budgetProblem; }
    QString creditProblem() const { return m_creditProblem; }
    QString dailyProblem() const { return m_dailyProblem; }
    bool saving() const { return m_save.busy(); }
    QString subtitle() const;
    QString creditHelp() const;

    // A segment: "prepaid" or "postpaid".
    Q_INVOKABLE void chooseMode(const QString& mode);
    // Sends the limits, or marks the fields that do not read as an amount and sends nothing
    // (`refused` names the first of them).
    Q_INVOKABLE void save();

Q_SIGNALS:
    void finished(const QString& text);
    void refused(const QString& field);

private:
    TenantBilling m_tenant;
    QString m_mode = QStringLiteral("prepaid");
    QString m_budget;
    QString m_credit;
    QString m_daily;
    QString m_budgetProblem;
    QString m_creditProblem;
    QString m_dailyProblem;
    ScreenAction m_save{this};
};

} // namespace quorvex
