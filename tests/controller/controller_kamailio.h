#pragma once

// The controller's calls through a real Kamailio: the call harness with extensions 1001 to
// 1003, and the controller signed in as 1002 and registered through its own credentials.

#include "controller/controller_fixture.h"
#include "media/media_session.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_transaction.h"
#include "support/fake_call_media.h"
#include "support/call_harness.h"
#include "support/sip_test_peer.h"

namespace quorvex::testing {

struct ControllerKamailio : CallHarness {
    inline static const QString domain = KamailioHarness::kDomain;

    bool start(bool stun = false)
    {
        return CallHarness::start({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}, stun);
    }
    // Starts the server and has the controller that `f` sets up next talk real SIP through
    // it, with scripted media.
    bool startFor(ControllerFixture& f, bool stun = false)
    {
        f.realSipMedia = std::make_shared<FakeCallMediaFactory>();
        return start(stun);
    }

    // A registered phone beside the controller.
    TestPhone* phone(const QString& ext, std::shared_ptr<sip::CallMediaFactory> media = std::make_shared<FakeCallMediaFactory>(),
                     const QString& dtmfMode = QStringLiteral("rfc2833"))
    {
        return CallHarness::phone(ext, std::move(media), [dtmfMode](SipRegistrationConfig& c) { c.settings.dtmfMode = dtmfMode; });
    }

    // The controller signs in as `user` (1002), registering through its own credentials
    // with the server's STUN for its ICE servers.
    bool signInRegistered(ControllerFixture& f, const Json& user = sampleUser())
    {
        Json sip = Json{{"password", "secret-1002"}, {"domain", domain.toStdString()}};
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::json(Json{{"sip", sip}, {"wss_urls", Json::array({server->wsUrl().toStdString()})}}));
        f.service->on("GET", QStringLiteral("/api/webrtc/ice-config"),
                      Reply::json(Json{{"iceServers", Json::array({Json{{"urls", server->stunUrl().toStdString()}}})}}));
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, user);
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
};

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
