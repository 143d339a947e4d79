#pragma once

// What every screen's state object stands on: the typed workspace controller it reads and
// whose operations it calls (UI thread). The screen's QML gives it the controller once, at
// creation; a state object never outlives the screen that made it.
//
// A state includes only what it uses: the header of each area object it reads
// ("controller/billing_area.h" ...) and the controller's own header
// ("controller/api_service.h") only when it reads or calls the root's areas (session,
// sip, calls ...).

#include "controller/controller_areas.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <initializer_list>
#include <memory>

// moc reads the controller's whole class for the `controller` property; the files that
// include this header do not.
Q_MOC_INCLUDE("controller/api_service.h")

// Every state object runs its actions through it.
#include "screens/screen_action.h"

namespace quorvex {

class AudioBytesPlayer;

class ScreenState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(quorvex::QuorvexController* controller READ controller WRITE setController NOTIFY controllerChanged REQUIRED)

public:
    explicit ScreenState(QObject* parent = nullptr);

    QuorvexController* controller() const;
    void setController(QuorvexController* controller);

Q_SIGNALS:
    void controllerChanged();
    // What the screen shows changed: its own state, or one of the areas it follows.
    void changed();

protected:
    // For a state whose properties read the controller: `changed` also fires on each
    // notification of the areas named here (their signal: the root's `sessionChanged` ...,
    // or the area object's `changed`). Call it in the constructor. The calls area
    // notifies per field through `call()`: a state connects the fields it reads.
    void follow(std::initializer_list<ControllerArea> areas);
    // The same for groups of the billing area, for a state that shows no other group of it.
    void follow(std::initializer_list<BillingPart> parts);

    // The controller's parts, none without a controller.
    CallState* call() const;
    AdminArea* admin() const;
    LiveOpsArea* liveOps() const;
    BillingArea* billing() const;
    AiArea* ai() const;

    // A new in-memory audio player from the controller's platform, owned by the caller;
    // none without a controller.
    std::unique_ptr<AudioBytesPlayer> makeAudioPlayer() const;

    // A new controller is in place (before `controllerChanged`): drop listeners of the old one.
    // Listeners connected here run before the `changed` of the areas `follow` names.
    virtual void controllerReplaced() {}

private:
    QPointer<QuorvexController> m_controller;
    QList<ControllerArea> m_follow;
    QList<BillingPart> m_followBilling;
    QList<QMetaObject::Connection> m_followers;
};

} // namespace quorvex
