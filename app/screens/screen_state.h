#pragma once

// What every screen's state object stands on: the typed workspace controller it reads and
// whose operations it calls (UI thread). The screen's QML gives it the controller once, at
// creation; a state object never outlives the screen that made it.

#include "controller/api_service.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

// Every state object runs its actions through it.
#include "screens/screen_action.h"

namespace quorvex {

class ScreenState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(quorvex::QuorvexController* controller READ controller WRITE setController NOTIFY controllerChanged REQUIRED)

public:
    explicit ScreenState(QObject* parent = nullptr);

    QuorvexController* controller() const { return m_controller; }
    void setController(QuorvexController* controller);

Q_SIGNALS:
    void controllerChanged();
    // What the screen shows changed: its own state, or, for a state that follows the
    // controller, any of the controller's notifications.
    void changed();

protected:
    // For a state whose properties read the controller: `changed` also fires on each of the
    // controller's notifications. Call it in the constructor.
    void followController() { m_follow = true; }
    // A new controller is in place (before `controllerChanged`): drop listeners of the old one.
    virtual void controllerReplaced() {}

private:
    QPointer<QuorvexController> m_controller;
    QMetaObject::Connection m_follower;
    bool m_follow = false;
};

} // namespace quorvex
