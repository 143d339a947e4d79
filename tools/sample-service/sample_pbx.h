#pragma once

// The sample tenant's PBX: the SIP accounts its Kamailio knows and the echo-test extension.

#include "models/json.h"
#include "sip-server/kamailio_server.h"

#include <QString>

namespace quorvex::sample {

// The echo-test extension of the sample tenant (data/sip.json).
struct EchoTestAccount {
    QString extension;
    QString password; // never logged
    QString displayName;
    QString domain;
    int delayMs = 700;
};

EchoTestAccount echoTestAccount();
// The sample users' extensions and the echo-test extension with their SIP passwords, in the
// sample's SIP domain, with STUN answered on the server's port and its registrations and
// calls readable over RPC.
sipserver::KamailioOptions samplePbxOptions();

} // namespace quorvex::sample
