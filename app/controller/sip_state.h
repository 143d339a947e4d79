#pragma once

#include "models/softphone_models.h"
#include "services/sip_types.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvex {

// SIP registration, the custom accounts, the softphone settings, the ICE servers and the
// push device.
struct SipState {
    SipRegStatus sipStatus = SipRegStatus::unregistered;
    std::optional<QString> sipStatusCause;
    QString registeredExtension;
    QList<SipAccountProfile> customSipProfiles;
    std::optional<QString> activeSipProfileId;
    SoftphoneSettings softphoneSettings;
    // Until the service's list replaces them at a registration: two public STUN servers.
    static QList<sip::SipIceServer> defaultIceServers()
    {
        return {{{QStringLiteral("urls"), QStringLiteral("stun:stun.l.google.com:19302")}},
                {{QStringLiteral("urls"), QStringLiteral("stun:stun.cloudflare.com:3478")}}};
    }
    QList<sip::SipIceServer> iceServers = defaultIceServers();
    std::optional<QString> turnRelayNotice;
    // The WebSocket address of the newest registration (the connection in use).
    QString signalingUrl;
    bool pushReady = false;
    bool apnsConfigured = false;
    bool fcmConfigured = false;
    bool hasWakeableDevice = false;
    bool pendingSipWake = false;
    // Each registration takes the next number; one that a later registration overtook while
    // it waited for its answers stops, so the engine ends on the newest account.
    quint64 registrationRound = 0;

    // The settings and the push flags of the service outlive the session. The ICE servers
    // do not: they hold the company's TURN credentials, which the next user must not use.
    void endSession()
    {
        iceServers = defaultIceServers();
        sipStatus = SipRegStatus::unregistered;
        sipStatusCause.reset();
        registeredExtension.clear();
        signalingUrl.clear();
        customSipProfiles.clear();
        activeSipProfileId.reset();
        pushReady = false;
    }
};

} // namespace quorvex
