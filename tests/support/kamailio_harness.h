#pragma once

#include "sip-server/kamailio_server.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

namespace quorvex::testing {

// The test extensions' passwords: "secret-<extension>".
inline QMap<QString, QString> testUsers(const QStringList& extensions)
{
    QMap<QString, QString> users;
    for (const QString& extension : extensions)
        users.insert(extension, QStringLiteral("secret-") + extension);
    return users;
}

// A real Kamailio on 127.0.0.1 for SIP tests (tools/sip-server): WebSocket listener,
// registrar with digest authentication for the given users (extension -> password), and
// proxying between registered users. Runs in the foreground in a process group of its own;
// stopped with the harness, and with the test process however that ends. A test that fails
// while it runs gets the end of the server's log.
class KamailioHarness : public sipserver::KamailioServer {
public:
    inline static const QString kDomain = QStringLiteral("quorvex.test");

    explicit KamailioHarness(QMap<QString, QString> users, QString domain = kDomain)
        : KamailioServer(optionsFor(std::move(users), std::move(domain)))
    {
    }
    // The test extensions ("secret-<extension>").
    explicit KamailioHarness(const QStringList& extensions, QString domain = kDomain)
        : KamailioHarness(testUsers(extensions), std::move(domain))
    {
    }
    ~KamailioHarness()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << "SIP server log:\n" << log().right(3000);
    }

    // How long a digest nonce stays fresh (seconds); set before start.
    void setNonceExpire(int seconds) { options().nonceExpire = seconds; }
    // Answer STUN binding requests too (set before start): loopback ICE with a STUN server.
    void setStun(bool on) { options().stun = on; }
    // Secure WebSocket too, on a second port with a certificate made at start (set before start).
    void setTls(bool on) { options().tls = on; }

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

// Starts the test's SIP server with `started` (an expression that starts it and is true
// once it accepts), or skips the test where Kamailio is not installed. Use it in a test
// function, init() or initTestCase(): it returns from there on a skip or a failure.
#define QUORVEX_START_SIP_SERVER(started)                                                                              \
    do {                                                                                                               \
        if (!::quorvex::testing::KamailioHarness::available())                                                         \
            QSKIP("kamailio is not installed");                                                                        \
        QVERIFY2(started, "the SIP server did not start");                                                             \
    } while (false)
