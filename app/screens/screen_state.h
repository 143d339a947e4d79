#pragma once

// What every screen's state object stands on: the typed workspace controller it reads and
// whose operations it calls (UI thread). The screen's QML gives it the controller once, at
// creation; a state object never outlives the screen that made it.

#include "controller/api_service.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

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

protected:
    // A new controller is in place (before `controllerChanged`): drop listeners of the old one.
    virtual void controllerReplaced() {}

private:
    QPointer<QuorvexController> m_controller;
};

} // namespace quorvex
