#pragma once

// The account a test phone registers with on the test SIP server: password "secret-<ext>",
// shown as "Test <ext>", and no audio processing, which would treat the test tones as noise.

#include "services/sip_engine.h"
#include "sip-server/kamailio_server.h"

namespace quorvex::testing {

inline SipRegistrationConfig testAccount(const sipserver::KamailioServer& server, const QString& extension)
{
    SipRegistrationConfig c;
    c.domain = server.domain();
    c.extension = extension;
    c.password = QStringLiteral("secret-") + extension;
    c.wssUrl = server.wsUrl();
    c.displayName = QStringLiteral("Test ") + extension;
    c.settings.echoCancellation = false;
    c.settings.noiseSuppression = false;
    c.settings.autoGainControl = false;
    return c;
}

} // namespace quorvex::testing
