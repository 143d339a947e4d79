#pragma once

// The controller's calls through a real Kamailio: the server with extensions 1001 to 1003,
// test phones beside the controller, and the controller signed in as 1002 and registered
// through its own credentials.

#include "controller/controller_fixture.h"
#include "support/fake_call_media.h"
#include "support/kamailio_harness.h"
#include "support/sip_test_phone.h"

namespace quorvex::testing {

struct ControllerKamailio {
    inline static const QString domain = QStringLiteral("quorvex.test");
    std::unique_ptr<KamailioHarness> server;
    std::vector<std::unique_ptr<TestPhone>> phones;

    bool start(bool stun = false)
    {
        server = std::make_unique<KamailioHarness>(QMap<QString, QString>{
            {QStringLiteral("1001"), QStringLiteral("secret-1001")},
            {QStringLiteral("1002"), QStringLiteral("secret-1002")},
            {QStringLiteral("1003"), QStringLiteral("secret-1003")}}, domain);
        server->setStun(stun);
        return server->start();
    }

    // A registered phone beside the controller.
    TestPhone* phone(const QString& ext, std::shared_ptr<sip::CallMediaFactory> media = std::make_shared<FakeCallMediaFactory>(),
                     const QString& dtmfMode = QStringLiteral("rfc2833"))
    {
        phones.push_back(std::make_unique<TestPhone>(ext, std::move(media)));
        TestPhone* p = phones.back().get();
        SipRegistrationConfig account = testAccount(*server, ext);
        account.settings.dtmfMode = dtmfMode;
        QCoro::waitFor(p->engine->connectAndRegister(account));
        if (!QTest::qWaitFor([p] { return p->engine->isRegistered(); }, 5000))
            qWarning() << "phone" << ext << "did not register";
        return p;
    }

    bool signInRegistered(ControllerFixture& f)
    {
        Json sip = Json{{"password", "secret-1002"}, {"domain", domain.toStdString()}};
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::json(Json{{"sip", sip}, {"wss_urls", Json::array({server->wsUrl().toStdString()})}}));
        f.service->on("GET", QStringLiteral("/api/webrtc/ice-config"),
                      Reply::json(Json{{"iceServers", Json::array({Json{{"urls", server->stunUrl().toStdString()}}})}}));
        f.signIn(makeJwt(3600));
        return QTest::qWaitFor([&f] { return f.controller->sipStatus() == SipRegStatus::registered; }, 8000);
    }

    // After each test: the logs of a failed one, then everything stops.
    void reset()
    {
        if (QTest::currentTestFailed()) {
            for (const auto& p : phones)
                qWarning().noquote() << p->ext << p->log.join(QStringLiteral("\n  "));
            if (server)
                qWarning().noquote() << server->log().right(3000);
        }
        phones.clear();
        server.reset();
    }
};

} // namespace quorvex::testing
