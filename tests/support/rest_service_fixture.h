#pragma once

// A REST client's test rig: the fake service on a free port, a session client that sends
// with a test bearer token, and an address where nothing listens.

#include "config/timing.h"
#include "fake-service/fake_service.h"
#include "services/rest_reply.h"
#include "services/session_client.h"

#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvex::testing {

class RestServiceFixture {
public:
    // How the service answers a case: a scripted status and body, no connection at all, or
    // silence (the operation then gives up after its time-out, shortened to 1 %).
    enum class Answer { Given, NoConnection, Timeout };

    inline static const HttpHeaders kHeaders{{"Authorization", "Bearer test-token"},
                                             {"Content-Type", "application/json"},
                                             {"Accept", "application/json"}};

    FakeService* service = nullptr;
    SessionClient* client = nullptr;
    QUrl deadUrl; // a port held by this fixture that never listens: every connection is refused

    RestServiceFixture() = default;
    RestServiceFixture(const RestServiceFixture&) = delete;
    RestServiceFixture& operator=(const RestServiceFixture&) = delete;
    ~RestServiceFixture()
    {
        if (m_heldPort >= 0)
            ::close(m_heldPort);
    }

    // Once per test run. A port merely free a moment ago can be handed to the next service
    // started (this test's own, or another test's on the machine), which then answers; a
    // socket bound and never listening keeps the port taken and refuses.
    void findDeadUrl()
    {
        if (m_heldPort < 0) {
            m_heldPort = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(m_heldPort >= 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = 0;
            QVERIFY(::bind(m_heldPort, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        }
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        QVERIFY(::getsockname(m_heldPort, reinterpret_cast<sockaddr*>(&bound), &length) == 0);
        deadUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ntohs(bound.sin_port)));
    }
    // Before each test.
    void setUp(QObject* owner)
    {
        Timing::reset();
        service = new FakeService(owner);
        QVERIFY(service->start());
        client = new SessionClient([](const QUrl&, quint64) {}, owner);
    }
    // After each test.
    void tearDown()
    {
        delete client;
        client = nullptr;
        delete service;
        service = nullptr;
        Timing::reset();
    }

    RestSession session() const { return RestSession{client, kHeaders}; }

    // Scripts the answer of a case; the service URL the client under test is to use.
    QUrl answer(Answer answer, int status = 200, const QByteArray& body = {}, const QByteArray& type = "application/json")
    {
        switch (answer) {
        case Answer::NoConnection:
            return deadUrl;
        case Answer::Timeout:
            Timing::setScale(0.01);
            service->on("*", "*", Reply::silence());
            break;
        case Answer::Given:
            service->on("*", "*", Reply::text(status, body, type));
            break;
        }
        return service->baseUrl();
    }

private:
    int m_heldPort = -1;
};

} // namespace quorvex::testing

Q_DECLARE_METATYPE(quorvex::testing::RestServiceFixture::Answer)
