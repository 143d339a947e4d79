#pragma once

#include "models/softphone_models.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvex {

// SIP registration, the custom accounts and the softphone settings. The registration
// status, ICE servers and push device fields join with the SIP area.
struct SipState {
    QString registeredExtension;
    QList<SipAccountProfile> customSipProfiles;
    std::optional<QString> activeSipProfileId;
    SoftphoneSettings softphoneSettings;

    // The softphone settings outlive the session.
    void endSession()
    {
        registeredExtension.clear();
        customSipProfiles.clear();
        activeSipProfileId.reset();
    }
};

} // namespace quorvex
