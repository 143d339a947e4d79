#pragma once

#include "models/auth_models.h"

#include <QString>

#include <optional>
#include <utility>

namespace quorvex {

// Who is signed in, and what the sign-in screen remembers between launches.
struct SessionState {
    std::optional<AuthUser> user;
    bool keepSignedIn = true;
    QString rememberedEmail;
    QString rememberedLogoUrl;
    QString rememberedCompany;
    bool hasSavedBiometricLogin = false;
    bool pending2fa = false;
    std::optional<QString> sessionNotice;
    std::optional<QString> pendingQr;
    // The saved credentials of a biometric sign-in that the service answered with a code
    // request; held in memory only, for the code round.
    std::optional<std::pair<QString, QString>> pending2faCredentials;

    // The remembered texts, keep-signed-in, the notices and the code step outlive the session.
    void endSession()
    {
        user.reset();
        pending2faCredentials.reset();
    }
};

} // namespace quorvex
