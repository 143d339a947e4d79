// SIP registration, accounts and softphone settings: start-up loads the softphone
// settings and the custom accounts; sign-out forgets the accounts and disconnects the engine.

#include "controller/controller_fixture.h"
#include "services/sip_engine.h"
#include "services/softphone_profile_store.h"
#include "support/test_main.h"

using namespace quorvex;
using namespace quorvex::testing;

class TestControllerSip : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;

    static SipRegistrationConfig account()
    {
        SipRegistrationConfig c;
        c.domain = QStringLiteral("pbx.sample.test");
        c.extension = QStringLiteral("1002");
        c.password = QStringLiteral("sip-secret");
        c.wssUrl = QStringLiteral("wss://pbx.sample.test/sip-ws");
        return c;
    }

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void signOutDisconnectsTheEngine()
    {
        f.signIn(makeJwt(3600));
        QCoro::waitFor(f.controller->sipEngine()->connectAndRegister(account()));
        QVERIFY(f.controller->sipEngine()->reconnectWanted());

        QCoro::waitFor(f.controller->logout());
        QCOMPARE(f.sipUa->stops, 1);
        QVERIFY(!f.sipUa->running);
        QVERIFY(!f.controller->sipEngine()->reconnectWanted());
        QVERIFY(!f.controller->sipEngine()->lastConnectParams());
        QCOMPARE(f.controller->sipEngine()->status(), SipRegStatus::unregistered);
    }

    void startUpLoadsProfilesAndSignOutForgetsAccounts()
    {
        SoftphoneSettings settings;
        settings.dtmfMode = QStringLiteral("info");
        settings.autoAnswerEnabled = true;
        SipAccountProfile profile;
        profile.id = QStringLiteral("acct-2");
        profile.label = QStringLiteral("Front desk");
        profile.extensionNumber = QStringLiteral("2001");
        profile.domain = QStringLiteral("pbx.sample.test");
        profile.password = QStringLiteral("desk-secret");
        SoftphoneProfileStore store;
        QCoro::waitFor(store.saveSettings(settings));
        QCoro::waitFor(store.saveProfiles({profile}, QStringLiteral("acct-2")));

        QCoro::waitFor(f.controller->initialize());
        QCOMPARE(f.controller->softphoneSettings(), settings);
        QCOMPARE(f.controller->customSipProfiles().size(), 1);
        const SipAccountProfile loaded = f.controller->customSipProfiles().first();
        QCOMPARE(loaded.id, profile.id);
        QCOMPARE(loaded.label, profile.label);
        QCOMPARE(loaded.extensionNumber, profile.extensionNumber);
        QCOMPARE(loaded.password, profile.password);
        QCOMPARE(f.controller->activeSipProfileId(), std::optional<QString>(QStringLiteral("acct-2")));

        // A session ends with the custom accounts forgotten.
        f.signIn(makeJwt(3600));
        QCoro::waitFor(f.controller->logout());
        QVERIFY(f.controller->customSipProfiles().isEmpty());
        QVERIFY(!f.controller->activeSipProfileId());
        QCOMPARE(f.controller->softphoneSettings(), settings);
    }
};

QUORVEX_TEST_MAIN(TestControllerSip)
#include "tst_controller_sip.moc"
