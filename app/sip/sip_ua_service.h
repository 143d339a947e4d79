#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace quorvex::sip {

enum class SipDtmfMode { Rfc2833, Info };
enum class SipIceTransportPolicy { All, Relay };

// An ICE server as the WebRTC stack takes it: "urls", and "username" and "credential"
// for relay servers.
using SipIceServer = QMap<QString, QString>;

// What the user agent is started with.
struct SipUaConfig {
    QUrl wssUrl;
    QString uri;                // "sip:<extension>@<domain>"
    QString authorizationUser;
    QString password;           // never logged
    QString displayName;
    QString userAgent;          // "Quorvex/<version>"
    bool registerAtStart = true;
    int registerExpires = 240;  // seconds
    SipDtmfMode dtmfMode = SipDtmfMode::Rfc2833;
    bool sessionTimers = false;
    int iceGatheringTimeoutMs = 1800;
    SipIceTransportPolicy iceTransportPolicy = SipIceTransportPolicy::All;
    QList<SipIceServer> iceServers;

    bool operator==(const SipUaConfig&) const = default;
};

enum class SipUaTransportState { Connecting, Connected, Disconnected };

struct SipUaTransportEvent {
    SipUaTransportState state = SipUaTransportState::Disconnected;
    int code = 0;
    QString reason;  // "close by local" when the user agent closed it
};

enum class SipUaRegistrationState { Registered, Unregistered, RegistrationFailed };

struct SipUaRegistrationEvent {
    SipUaRegistrationState state = SipUaRegistrationState::Unregistered;
    int statusCode = 0;  // the registrar's answer, 0 when none
    QString cause;       // its reason phrase or a local cause; empty when none
};

class CallMedia;
class CallMediaFactory;

enum class SipCallDirection { Incoming, Outgoing };

// The events of one call, in the order they happen.
enum class SipCallState {
    None,
    CallInitiation,  // the call exists: an INVITE arrived, or we are about to send one
    Connecting,      // our offer is ready and the INVITE leaves
    Progress,        // a provisional answer (ringing, early media) or, incoming, our 180
    Accepted,        // a 2xx was received (outgoing) or sent (incoming)
    Confirmed,       // the ACK was sent (outgoing) or received (incoming)
    Stream,          // a local or remote media stream is available
    Muted,
    Unmuted,
    Hold,            // local or remote hold by re-INVITE
    Unhold,
    Failed,          // ended before it was established
    Ended,           // ended after it was established
    Refer,           // the far side asked us to call someone else (never reported: refused)
    TransferFailed,  // our blind transfer did not happen (cause says why); the call goes on
};

enum class SipOriginator { Local, Remote, System };

struct SipCallEvent {
    SipCallState state = SipCallState::None;
    SipOriginator originator = SipOriginator::System;
    int statusCode = 0;             // the SIP answer behind the event, 0 when none
    QString cause;                  // failed and ended: the reason, empty for a plain BYE
    std::optional<bool> audio;      // muted and unmuted
    bool streamHasAudio = false;    // stream
    bool streamHasVideo = false;
};

// How a call is placed or answered.
struct SipCallOptions {
    bool video = false;
    // "audio": a map of echoCancellation, noiseSuppression, autoGainControl;
    // "video": false, or a map of camera constraints.
    QVariantMap mediaConstraints;
    QString preferredCodec = QStringLiteral("auto");
    QString audioOutputId;  // empty: the system default
};

// One INVITE session of the agent. The agent owns it and deletes it some time after
// its failed or ended event; hold it through QPointer.
class SipUaCall : public QObject {
public:
    using QObject::QObject;

    virtual QString id() const = 0;  // the Call-ID
    virtual SipCallDirection direction() const = 0;
    // The user part of the remote URI and the remote display name.
    virtual QString remoteIdentity() const = 0;
    virtual QString remoteDisplayName() const = 0;
    // The call's media (its peer connection); null until it is made.
    virtual CallMedia* media() const = 0;
    virtual bool isEstablished() const = 0;
    virtual bool isEnded() const = 0;
    virtual bool isOnHold() const = 0;        // held by us
    virtual bool isRemoteHold() const = 0;    // held by the far side
    virtual bool isMuted() const = 0;

    // Each answers the error text when the operation cannot run.
    virtual std::optional<QString> answer(const SipCallOptions& options) = 0;
    // Ends the call however far it got: CANCEL, BYE or a final answer (486 etc. when
    // given, else 603 Decline for an incoming call not yet answered).
    virtual std::optional<QString> hangup(int statusCode = 0, const QByteArray& reasonPhrase = {}) = 0;
    virtual std::optional<QString> hold() = 0;
    virtual std::optional<QString> unhold() = 0;
    virtual std::optional<QString> mute() = 0;
    virtual std::optional<QString> unmute() = 0;
    // By INFO "application/dtmf-relay" or RFC 4733 events, as the agent was started.
    virtual std::optional<QString> sendDtmf(const QString& tones) = 0;
    // Blind transfer: REFER the far side to `target`; the call ends when it succeeds.
    virtual std::optional<QString> refer(const QString& target) = 0;
};

// A re-INVITE from the far end. Accepting gives the options of the answer; the agent
// answers with its own options when the listener does not accept.
struct SipReinviteEvent {
    SipUaCall* call = nullptr;
    std::function<void(const SipCallOptions&)> accept;
};

// The answer to placing a call: `sent` is false when the INVITE cannot go out.
struct SipCallAttempt {
    bool sent = false;
    std::optional<QString> error;  // a failure other than a missing transport
    SipUaCall* call = nullptr;
};

// Receives the user agent's events, on the UI thread.
class SipUaListener {
public:
    virtual ~SipUaListener() = default;
    virtual void transportStateChanged(const SipUaTransportEvent& event) = 0;
    virtual void registrationStateChanged(const SipUaRegistrationEvent& event) = 0;
    virtual void callStateChanged(SipUaCall* call, const SipCallEvent& event)
    {
        Q_UNUSED(call);
        Q_UNUSED(event);
    }
    virtual void onNewReinvite(SipReinviteEvent& event) { Q_UNUSED(event); }
};

// What the engine needs of a SIP user agent; the real one is SipUserAgent, tests
// script their own.
class SipUaService {
public:
    virtual ~SipUaService() = default;
    virtual void setListener(SipUaListener* listener) = 0;
    // Starts (or restarts, replacing the running agent). Answers the error text when
    // the configuration cannot be started.
    virtual std::optional<QString> start(const SipUaConfig& config) = 0;
    // Unregisters and closes; reports nothing further.
    virtual void stop() = 0;
    virtual bool isConnected() const = 0;
    virtual bool isRegistered() const = 0;
    virtual bool isRunning() const = 0;

    // Calls a SIP address. The call's events arrive at the listener, the first
    // (call initiation) before this returns.
    virtual SipCallAttempt call(const QString& target, const SipCallOptions& options)
    {
        Q_UNUSED(target);
        Q_UNUSED(options);
        return {false, QStringLiteral("Calls are not supported"), nullptr};
    }
    // Where each call's media comes from; without one no call can be placed or answered.
    virtual void setMediaFactory(std::shared_ptr<CallMediaFactory> factory) { Q_UNUSED(factory); }
};

} // namespace quorvex::sip
