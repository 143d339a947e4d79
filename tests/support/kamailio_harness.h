#pragma once

#include "sip-server/kamailio_server.h"

#include <QMap>
#include <QString>

namespace quorvex::testing {

// A real Kamailio on 127.0.0.1 for SIP tests (tools/sip-server): WebSocket listener,
// registrar with digest authentication for the given users (extension -> password), and
// proxying between registered users. Runs in the foreground; stopped with the harness.
class KamailioHarness : public sipserver::KamailioServer {
public:
    explicit KamailioHarness(QMap<QString, QString> users, QString domain = QStringLiteral("quorvex.test"))
        : KamailioServer(optionsFor(std::move(users), std::move(domain)))
    {
    }

    // How long a digest nonce stays fresh (seconds); set before start.
    void setNonceExpire(int seconds) { options().nonceExpire = seconds; }
    // Answer STUN binding requests too (set before start): loopback ICE with a STUN server.
    void setStun(bool on) { options().stun = on; }

private:
    static sipserver::KamailioOptions optionsFor(QMap<QString, QString> users, QString domain)
    {
        sipserver::KamailioOptions options;
        options.users = std::move(users);
        options.domain = std::move(domain);
        return options;
    }
};

} // namespace quorvex::testing
