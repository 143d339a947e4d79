#pragma once

// The minimised call bar's state (UI thread): shown while a call is in progress and the
// call overlay is minimised; its one line follows the call's timer and hold.

#include "models/softphone_call.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class MinimizedCallBarState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Held by either side: the bar turns to the warning tone.
    Q_PROPERTY(bool onHold READ onHold NOTIFY changed)
    Q_PROPERTY(QString line READ line NOTIFY changed)

public:
    explicit MinimizedCallBarState(QObject* parent = nullptr);

    bool shown() const;
    bool onHold() const;
    QString line() const;

    // "<INBOUND or OUTBOUND> • <number> (<timer>)", with " • ON HOLD" while we hold the
    // call, else " • Held by the other party" while they do.
    static QString lineText(const ActiveSoftphoneCall& call, const QString& timer);

    Q_INVOKABLE void expand();
    Q_INVOKABLE void hangUp();

protected:
    void controllerReplaced() override;

private:
    QList<QMetaObject::Connection> m_listeners;
};

} // namespace quorvex
