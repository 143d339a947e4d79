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
    // Replaced by the service's list at each registration; until then two public STUN servers.
    QList<sip::SipIceServer> iceServers = {{{QStringLiteral("urls"), QStringLiteral("stun:stun.l.google.com:19302")}},
                                           {{QStringLiteral("urls"), QStringLiteral("stun:stun.cloudflare.com:3478")}}};
    std::optional<QString> turnRelayNotice;
    bool pushReady = false;
    bool apnsConfigured = false;
    bool fcmConfigured = false;
    bool hasWakeableDevice = false;
    bool pendingSipWake = false;
    // Each registration takes the next number; one that a later registration overtook while
    // it waited for its answers stops, so the engine ends on the newest account.
    quint64 registrationRound = 0;

    // The settings, the ICE servers and the push flags of the service outlive the session.
    void endSession()
    {
        sipStatus = SipRegStatus::unregistered;
        sipStatusCause.reset();
        registeredExtension.clear();
        customSipProfiles.clear();
        activeSipProfileId.reset();
        pushReady = false;
    }
};

} // namespace quorvex
