#pragma once

// The incoming-call banner's state (UI thread): what the banner shows of the controller's
// ringing call and its CRM match, and the three answers to it. It follows the ringing
// call and the CRM chip, so the banner appears with the alert and goes when the controller
// clears it, and a ring is one change.

#include "models/comms_models.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class IncomingCallBannerState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString callerNumber READ callerNumber NOTIFY changed)
    Q_PROPERTY(QString callerName READ callerName NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // "CRM: <tier> • <n> prior calls" while the CRM matched the caller; else empty.
    Q_PROPERTY(QString crmChip READ crmChip NOTIFY changed)
    // What a screen reader says as the call rings in: "Incoming call from <name>, <number>".
    Q_PROPERTY(QString announcement READ announcement NOTIFY changed)

public:
    explicit IncomingCallBannerState(QObject* parent = nullptr);

    bool shown() const;
    QString callerNumber() const;
    QString callerName() const;
    QString subtitle() const;
    QString crmChip() const;
    QString announcement() const;

    static QString crmChipText(const std::optional<CrmCallerProfile>& profile);

    Q_INVOKABLE void answer();
    Q_INVOKABLE void answerWithVideo();
    Q_INVOKABLE void decline();

protected:
    void controllerReplaced() override;

private:
    QMetaObject::Connection m_alertListener;
    QMetaObject::Connection m_profileListener;
    QString m_crmChip; // as last announced
};

} // namespace quorvex
