#pragma once

// The change-password sheet's state and action: the four rules checked before sending,
// the change through the controller, and the red box for what went wrong. The sheet
// exists only after a passed sensitive-action check (SettingsTabState::openChangePassword).

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class ChangePasswordSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool obscure READ obscure WRITE setObscure NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit ChangePasswordSheetState(QObject* parent = nullptr);

    bool obscure() const { return m_obscure; }
    void setObscure(bool on);
    bool busy() const { return m_submit.busy(); }
    QString error() const { return m_error; }

    Q_INVOKABLE void submit(const QString& current, const QString& next, const QString& confirmation);

Q_SIGNALS:
    // The password changed: the sheet closes and the page shows the message.
    void finished(const QString& message);

private:
    bool m_obscure = true;
    ScreenAction m_submit{this};
    QString m_error;
};

} // namespace quorvex
