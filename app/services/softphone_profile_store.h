#pragma once

#include "models/softphone_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quorvex {

// What `SoftphoneProfileStore::load` found.
struct SoftphoneProfileData {
    std::optional<QString> activeProfileId;
    QList<SipAccountProfile> profiles;
    SoftphoneSettings settings;
};

// Loads and saves the softphone settings and the active account id (plain preferences)
// and the user's SIP accounts with their passwords (the secure store). Holds no state;
// UI thread; none of its operations raises.
class SoftphoneProfileStore {
public:
    QCoro::Task<SoftphoneProfileData> load();
    QCoro::Task<void> saveSettings(SoftphoneSettings settings);
    QCoro::Task<void> saveProfiles(QList<SipAccountProfile> profiles, std::optional<QString> activeProfileId);
};

} // namespace quorvex
