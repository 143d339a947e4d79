#pragma once

// A test phone beside the one under test: the account it registers with on the test SIP
// server, and callbacks that write its calls' progress into a log.

#include "services/sip_engine.h"
#include "sip-server/kamailio_server.h"

#include <QStringList>

namespace quorvex::testing {

// Password "secret-<ext>", shown as "Test <ext>", and no audio processing, which would
// treat the test tones as noise.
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

// "connected:<id>" and "ended:<id>|<cause>|<1 when failed>".
inline SipEngineCallbacks loggedCallbacks(QStringList* log)
{
    SipEngineCallbacks cb;
    cb.onCallConnected = [log](const QString& id) { *log << QStringLiteral("connected:") + id; };
    cb.onCallEnded = [log](const QString& id, const QString& cause, bool failed) {
        *log << QStringLiteral("ended:%1|%2|%3").arg(id, cause).arg(failed ? 1 : 0);
    };
    cb.onRegistrationChanged = [](SipRegStatus, std::optional<QString>) {};
    return cb;
}

} // namespace quorvex::testing
