#pragma once

// The call-rates sheet's state: its search text and the rates it lists, with the wallet
// balance. It follows the controller while open, so rates and a balance that arrive after
// the sheet opened (its own fetch among them) show at once.

#include "models/comms_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class CallRatesSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* rates READ rates CONSTANT)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)

public:
    explicit CallRatesSheetState(QObject* parent = nullptr);
    ~CallRatesSheetState() override;

    QString search() const { return m_search; }
    void setSearch(const QString& text);
    RecordListModel* rates() { return &m_rates; }
    QString balanceText() const;

    // "Prefix <p>", with " • ~<n> mins on current credit" while the wallet holds money. QML
    // passes the balance text so that the row follows the balance.
    Q_INVOKABLE QString rateSubtitle(const QString& prefix, double ratePerMinute, const QString& balance = {}) const;
    Q_INVOKABLE static QString rateButton(double ratePerMinute);

    static QList<GlobalRateItem> filterRates(const QList<GlobalRateItem>& all, const QString& search);

protected:
    void controllerReplaced() override;

private:
    void fill();

    QMetaObject::Connection m_listener;
    QString m_search;
    RecordListModelOf<GlobalRateItem> m_rates{QByteArray()};
};

} // namespace quorvex
