#pragma once

#include "models/call_quality_sample.h"
#include "models/ops_models.h"
#include "models/shown_time.h"
#include "models/softphone_call.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQmlIntegration>

#include <memory>
#include <optional>
#include <utility>

namespace quorvex {

// The ringing inbound call shown in the banner (a new call or a waiting call). An
// immutable value, replaced whole.
class IncomingCallAlert {
    Q_GADGET
    QML_VALUE_TYPE(incomingCallAlert)
    Q_PROPERTY(QString callUuid MEMBER callUuid CONSTANT)
    Q_PROPERTY(QString callerName MEMBER callerName CONSTANT)
    Q_PROPERTY(QString callerNumber MEMBER callerNumber CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)

public:
    QString callUuid;     // the SIP engine's call id
    QString callerName;
    QString callerNumber;
    QString subtitle;

    bool operator==(const IncomingCallAlert&) const = default;
};

// The calls area's state as its own notifying object (the controller's `call`), so that
// the one-second call timer and the quality samples re-evaluate only the bindings that
// read them. Every field has its own change signal, emitted only when the value changes.
// Written by the controller, read by the call screens; UI thread.
class CallState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller's call state.")
    Q_PROPERTY(QVariant incomingCallAlert READ incomingCallAlertValue NOTIFY incomingCallAlertChanged)
    Q_PROPERTY(QVariant activeCall READ activeCallValue NOTIFY activeCallChanged)
    Q_PROPERTY(QVariant heldCall READ heldCallValue NOTIFY heldCallChanged)
    Q_PROPERTY(bool callConnected READ callConnected NOTIFY callConnectedChanged)
    Q_PROPERTY(int callSeconds READ callSeconds NOTIFY callSecondsChanged)
    Q_PROPERTY(QString formattedCallTimer READ formattedCallTimer NOTIFY callSecondsChanged)
    Q_PROPERTY(bool callOverlayExpanded READ callOverlayExpanded NOTIFY callOverlayExpandedChanged)
    Q_PROPERTY(bool recordingActive READ recordingActive NOTIFY recordingActiveChanged)
    Q_PROPERTY(QVariant callQualitySample READ callQualitySampleValue NOTIFY callQualitySampleChanged)
    Q_PROPERTY(QVariant consultTarget READ consultTargetValue NOTIFY consultTargetChanged)
    Q_PROPERTY(QVariant consultStatus READ consultStatusValue NOTIFY consultStatusChanged)
    Q_PROPERTY(QVariant consultLimitNotice READ consultLimitNoticeValue NOTIFY consultLimitNoticeChanged)
    Q_PROPERTY(int missedCallBadge READ missedCallBadge NOTIFY missedCallBadgeChanged)

public:
    using QObject::QObject;

    const std::optional<IncomingCallAlert>& incomingCallAlert() const { return m_incomingCallAlert; }
    const std::optional<ActiveSoftphoneCall>& activeCall() const { return m_activeCall; }
    const std::optional<ActiveSoftphoneCall>& heldCall() const { return m_heldCall; }
    bool callConnected() const { return m_callConnected; }
    int callSeconds() const { return m_callSeconds; }
    // The clock every length is shown with (`shown_time::clock`).
    QString formattedCallTimer() const
    {
        return shown_time::clock(m_callSeconds);
    }
    bool callOverlayExpanded() const { return m_callOverlayExpanded; }
    bool recordingActive() const { return m_recordingActive; }
    const std::optional<CallQualitySample>& callQualitySample() const { return m_callQualitySample; }
    std::optional<QString> consultTarget() const { return m_consultTarget; }
    std::optional<QString> consultStatus() const { return m_consultStatus; }
    std::optional<QString> consultLimitNotice() const { return m_consultLimitNotice; }
    int missedCallBadge() const { return m_missedCallBadge; }

    void setIncomingCallAlert(std::optional<IncomingCallAlert> v) { set(m_incomingCallAlert, std::move(v), &CallState::incomingCallAlertChanged); }
    void setActiveCall(std::optional<ActiveSoftphoneCall> v) { set(m_activeCall, std::move(v), &CallState::activeCallChanged); }
    void setHeldCall(std::optional<ActiveSoftphoneCall> v) { set(m_heldCall, std::move(v), &CallState::heldCallChanged); }
    void setCallConnected(bool v) { set(m_callConnected, v, &CallState::callConnectedChanged); }
    void setCallSeconds(int v) { set(m_callSeconds, v, &CallState::callSecondsChanged); }
    void setCallOverlayExpanded(bool v) { set(m_callOverlayExpanded, v, &CallState::callOverlayExpandedChanged); }
    void setRecordingActive(bool v) { set(m_recordingActive, v, &CallState::recordingActiveChanged); }
    void setCallQualitySample(std::optional<CallQualitySample> v) { set(m_callQualitySample, std::move(v), &CallState::callQualitySampleChanged); }
    void setConsultTarget(std::optional<QString> v) { set(m_consultTarget, std::move(v), &CallState::consultTargetChanged); }
    void setConsultStatus(std::optional<QString> v) { set(m_consultStatus, std::move(v), &CallState::consultStatusChanged); }
    void setConsultLimitNotice(std::optional<QString> v) { set(m_consultLimitNotice, std::move(v), &CallState::consultLimitNoticeChanged); }
    void setMissedCallBadge(int v) { set(m_missedCallBadge, v, &CallState::missedCallBadgeChanged); }

    // Sign-out ends every call: no field of one outlives the session.
    void endSession()
    {
        setCallConnected(false);
        setActiveCall(std::nullopt);
        setHeldCall(std::nullopt);
        setIncomingCallAlert(std::nullopt);
        setCallQualitySample(std::nullopt);
        setConsultTarget(std::nullopt);
        setConsultStatus(std::nullopt);
        setConsultLimitNotice(std::nullopt);
        setCallOverlayExpanded(false);
        setCallSeconds(0);
        setRecordingActive(false);
        setMissedCallBadge(0);
    }

Q_SIGNALS:
    void incomingCallAlertChanged();
    void activeCallChanged();
    void heldCallChanged();
    void callConnectedChanged();
    void callSecondsChanged();
    void callOverlayExpandedChanged();
    void recordingActiveChanged();
    void callQualitySampleChanged();
    void consultTargetChanged();
    void consultStatusChanged();
    void consultLimitNoticeChanged();
    void missedCallBadgeChanged();

private:
    template <typename T>
    void set(T& field, T value, void (CallState::*changedSignal)())
    {
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT(this->*changedSignal)();
    }

    template <typename T>
    static QVariant valueOf(const std::optional<T>& v)
    {
        return v ? QVariant::fromValue(*v) : QVariant();
    }

    QVariant incomingCallAlertValue() const { return valueOf(m_incomingCallAlert); }
    QVariant activeCallValue() const { return valueOf(m_activeCall); }
    QVariant heldCallValue() const { return valueOf(m_heldCall); }
    QVariant callQualitySampleValue() const { return valueOf(m_callQualitySample); }
    QVariant consultTargetValue() const { return valueOf(m_consultTarget); }
    QVariant consultStatusValue() const { return valueOf(m_consultStatus); }
    QVariant consultLimitNoticeValue() const { return valueOf(m_consultLimitNotice); }

    std::optional<IncomingCallAlert> m_incomingCallAlert;
    std::optional<ActiveSoftphoneCall> m_activeCall;
    std::optional<ActiveSoftphoneCall> m_heldCall;
    bool m_callConnected = false;
    int m_callSeconds = 0;
    bool m_callOverlayExpanded = false;
    bool m_recordingActive = false;
    std::optional<CallQualitySample> m_callQualitySample;
    std::optional<QString> m_consultTarget;
    std::optional<QString> m_consultStatus;
    std::optional<QString> m_consultLimitNotice;
    int m_missedCallBadge = 0;
};

// The calls area's fields that no screen shows: the local call records, the timers and
// the redial guard of calls declined on the native call screen.
struct CallsState {
    QList<CdrRecord> localCdrs;                // newest first; never stored
    std::unique_ptr<QTimer> callTicker;        // one second, while a call is connected
    std::unique_ptr<QTimer> autoAnswerTimer;   // a pending automatic answer
    QString lastDeclinedNumber;
    std::optional<QDateTime> lastDeclinedAt;
    QString turnedAwayCallId; // a redial turned away: its end is not a call of ours
    bool endedByUser = false; // the user hung up the active call: its end is no failure to report

    // The timers are stopped by sign-out itself.
    void endSession()
    {
        localCdrs.clear();
        lastDeclinedNumber.clear();
        lastDeclinedAt.reset();
        turnedAwayCallId.clear();
        endedByUser = false;
    }
};

} // namespace quorvex
