#pragma once

// The controller's calls through a real Kamailio: the server with extensions 1001 to 1003,
// test phones beside the controller, and the controller signed in as 1002 and registered
// through its own credentials.

#include "controller/controller_fixture.h"
#include "media/media_session.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_transaction.h"
#include "support/fake_call_media.h"
#include "support/kamailio_harness.h"
#include "support/sip_test_peer.h"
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

    // The controller places a call to `to`, which answers; the far end's call id once both
    // are connected.
    static QString placeAnswered(ControllerFixture& f, TestPhone* to)
    {
        f.controller->startOutboundCall(to->ext);
        if (!QTest::qWaitFor([&] { return to->sawPrefix(QStringLiteral("incoming:")); }, 8000))
            return {};
        const QString id = to->callId();
        QCoro::waitFor(to->engine->answerIncoming(false));
        if (!QTest::qWaitFor([&] { return f.controller->call()->callConnected() && to->saw(QStringLiteral("connected:") + id); }, 8000))
            return {};
        return id;
    }

    // The controller's softphone set to that DTMF mode ("rfc2833" or "info"); true once it is
    // registered again with it.
    static bool useDtmfMode(ControllerFixture& f, const QString& mode)
    {
        if (mode == f.controller->softphoneSettings().dtmfMode)
            return true;
        SoftphoneSettings settings = f.controller->softphoneSettings();
        settings.dtmfMode = mode;
        QCoro::waitFor(f.controller->updateSoftphoneSettings(settings));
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

// The media session of an engine's call; null with scripted media or no call.
inline media::MediaSession* sessionOf(SipEngine* engine)
{
    auto* media = engine->activeCall() ? qobject_cast<WebRtcCallMedia*>(engine->activeCall()->media()) : nullptr;
    return media ? media->session() : nullptr;
}

// A far end that follows a REFER as the service's switch does: it answers INVITEs (keeping
// the dialog), accepts the REFER, calls the target itself and reports the transfer done.
inline void followReferLikeTheSwitch(SipTestPeer& far, std::optional<sip::SipDialog>& dialog)
{
    const QString sdp = FakeCallMedia({}).makeSdp(MediaDirection::SendRecv);
    far.onRequest = [&far, &dialog, sdp](sip::SipServerTransaction* t) {
        const QByteArray method = t->request().method;
        if (method == "INVITE") {
            dialog = far.answer(t, 200, sdp);
        } else if (method == "REFER") {
            t->respond(t->makeResponse(202, "Accepted"));
            QByteArray target = t->request().header("refer-to").value_or(QByteArray());
            target = target.mid(target.indexOf('<') + 1);
            target.truncate(target.indexOf('>'));
            sip::SipMessage invite = far.request("INVITE", target);
            invite.addHeader("Content-Type", "application/sdp");
            invite.body = sdp.toUtf8();
            far.send(invite);
            far.sendInDialog(*dialog, "NOTIFY",
                             {{"Event", "refer"}, {"Subscription-State", "terminated;reason=noresource"},
                              {"Content-Type", "message/sipfrag;version=2.0"}},
                             "SIP/2.0 200 OK\r\n");
        } else {
            t->respond(t->makeResponse(200, "OK"));
        }
    };
}

} // namespace quorvex::testing
