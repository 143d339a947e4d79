#pragma once

// A REST client's test rig: the fake service on a free port, a session client that sends
// with a test bearer token, and an address where nothing listens.

#include "config/timing.h"
#include "fake-service/fake_service.h"
#include "services/rest_reply.h"
#include "services/session_client.h"

#include <QTest>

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
    QUrl deadUrl; // a port that was free a moment ago: nothing answers there

    // Once per test run.
    void findDeadUrl()
    {
        FakeService gone;
        QVERIFY(gone.start());
        deadUrl = gone.baseUrl();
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
};

} // namespace quorvex::testing

Q_DECLARE_METATYPE(quorvex::testing::RestServiceFixture::Answer)
