#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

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

// Receives the user agent's events, on the UI thread.
class SipUaListener {
public:
    virtual ~SipUaListener() = default;
    virtual void transportStateChanged(const SipUaTransportEvent& event) = 0;
    virtual void registrationStateChanged(const SipUaRegistrationEvent& event) = 0;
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
};

} // namespace quorvex::sip
