// The softphone settings sheet over the real controller, driven by objectName as a user
// would: the account cards and dialogs, provisioning by QR and by copy into a second
// controller, the audio and security tabs writing straight through, and, through a real
// Kamailio, the settings that re-register and the codec preference of the next call's offer.

#include "controller/ai_area.h"
#include "controller/controller_kamailio.h"
#include "screens/settings/settings_harness.h"
#include "screens/softphone/softphone_settings_sheet_state.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

// Puts the settings sheet up in a window over a live controller, clicks and types into items found
// by objectName, and checks both what those items show and what the controller stored. A test
// signs in, calls showSheet to load the QML below, moves with chooseTab where needed and then
// works the controls. Stored changes and notices arrive after the click that caused them, so such
// checks wait with QTRY macros. The QML gathers notices by assigning a new array, because pushing
// into the old one would not signal a change. Two tests also run against a SIP server that init
// starts and cleanup stops.
const QByteArray kSettingsSheet = "property var notices: []\n"
                          "SoftphoneSettingsSheet { controller: w.controller; Component.onCompleted: open()\n"
                          "  onNoticeRequested: function (t) { w.notices = w.notices.concat([t]); } }";

// The fixed id gives the card a name known beforehand, sipProfile_acct-desk. Each call builds an
// equal value afresh, so a test can store one copy and later compare an imported account with
// another.
SipAccountProfile settingsProfile()
{
    SipAccountProfile p;
    p.id = QStringLiteral("acct-desk");
    p.label = QStringLiteral("Front desk");
    p.wssUrl = QStringLiteral("wss://desk.sample.test/sip-ws");
    p.domain = QStringLiteral("desk.sample.test");
    p.extensionNumber = QStringLiteral("2001");
    p.password = QStringLiteral("desk-2001");
    p.displayName = QStringLiteral("Front Desk");
    return p;
}

} // namespace

class TestSoftphoneSettingsSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Qt Test runs all test functions on one object, so this server, the fixture and the harness
    // outlive a single test. That is why init sets them up and cleanup puts them back around each
    // one.
    ControllerKamailio pbx;
    SettingsHarness h;

    // Matches test functions by their literal names. A test that needs the server and is renamed
    // or added has to be listed here as well, or init leaves pbx unstarted for it.
    static bool throughKamailio(const QByteArray& test)
    {
        return test == "settingsThatReRegister" || test == "codecPreferenceReachesTheNextOffer";
    }
    // Searches the window anew at each call, so no pointer to a closed sheet is kept. It gives
    // null while no sheet is loaded, and chooseTab uses the result directly, so showSheet has to
    // come first.
    SoftphoneSettingsSheetState* form() const { return h.window->findChild<SoftphoneSettingsSheetState*>(); }
    // The role is what tests vary: as an agent the Agora set-up button stays hidden, as
    // tenant_admin it is shown. The user and the refresh token are the same for both.
    void signInAs(const QString& role = QStringLiteral("agent"))
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, sampleUser(QStringLiteral("sam@northwind.test"), role));
    }
    // Returns once the accounts tab is visible, so the clicks that follow meet a loaded sheet. A
    // failed check in here leaves this helper alone; the calling test carries on with its next
    // line.
    void showSheet()
    {
        QVERIFY(h.show(f.controller, kSettingsSheet, 900, 1000));
        QTRY_VERIFY(h.shown(QStringLiteral("softphoneAccountsTab")));
    }
    // The index counts from zero: 1 is Audio and 2 is Security. Waiting for the state's tabIndex
    // makes sure the click has taken effect before a test looks for controls on the new tab.
    void chooseTab(int index)
    {
        QVERIFY(h.click(QStringLiteral("softphoneTabs_%1").arg(index)));
        QTRY_COMPARE(form()->tabIndex(), index);
    }
    // The cards repeat the same child names, so a search of the whole window could return another
    // account's button. Searching inside sipProfile_ plus the id settles which one is meant. A
    // hidden child comes back as null, so a negated call means absent or not visible.
    QQuickItem* inCard(const QString& id, const QString& name) const
    {
        QQuickItem* child = SettingsHarness::within(h.item(QStringLiteral("sipProfile_") + id), name);
        return child && child->isVisible() ? child : nullptr;
    }
    // Answers false for a chip that is missing or hidden as well as for one that is unchecked. A
    // positive result therefore also proves that the chip is on screen.
    bool chipChecked(const QString& name) const
    {
        const QQuickItem* chip = h.item(name);
        return chip && chip->isVisible() && chip->property("checked").toBool();
    }
    // Takes the name of an input inside the dialog, not of the dialog itself: the dialog counts as
    // open while that field is visible.
    bool dialogShown(const QString& field) const { return h.shown(field); }

private Q_SLOTS:
    void init()
    {
        // The current test function is reported without its data tag, so each row of
        // settingsThatReRegister matches and gets a server of its own. The server is started
        // before setUp runs on the fixture it was given.
        if (throughKamailio(QTest::currentTestFunction()))
            QUORVEX_START_SIP_SERVER(pbx.startFor(f));
        f.setUp(this);
        useSipServerTimings();
    }
    // The order matters: the window goes first, while the controller its QML is bound to still
    // exists, then the fixture, then the server. The provisioning test has already closed the
    // harness by then, so close has to accept a second call.
    void cleanup()
    {
        h.close();
        f.tearDown();
        pbx.reset();
        f.realSipMedia.reset();
    }

    // The sheet opens on Accounts with the header's summary; the workspace card is active
    // and has neither edit nor delete; another account offers Use, edit and delete.
    void accountCards()
    {
        signInAs();
        // The false stores the account without activating it, which leaves the workspace card
        // active for the checks below. Waiting for the coroutine means both accounts exist before
        // the sheet opens.
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(settingsProfile(), false));
        showSheet();
        QCOMPARE(h.text(QStringLiteral("softphoneSheetTitle")), QStringLiteral("Softphone Pro: Accounts, Audio & Security"));
        QCOMPARE(h.text(QStringLiteral("softphoneSecuritySummary")), f.controller->activeSipSecuritySummary());
        const QString primary = QStringLiteral("primary_workspace");
        const QString desk = QStringLiteral("acct-desk");
        QVERIFY(inCard(primary, QStringLiteral("sipProfileActive")));
        // Passing the name as the failure message tells which of the three buttons was at fault,
        // which the line number of a loop cannot.
        for (const char* name : {"useSipProfile", "editSipProfile", "deleteSipProfile"})
            QVERIFY2(!inCard(primary, QString::fromLatin1(name)), name);
        QVERIFY(!inCard(desk, QStringLiteral("sipProfileActive")));
        for (const char* name : {"useSipProfile", "editSipProfile", "deleteSipProfile"})
            QVERIFY2(inCard(desk, QString::fromLatin1(name)), name);
        QCOMPARE(inCard(desk, QStringLiteral("sipProfileAddress"))->property("text").toString(),
                 QStringLiteral("sip:2001@desk.sample.test • wss://desk.sample.test/sip-ws"));

        QVERIFY(h.click(inCard(desk, QStringLiteral("useSipProfile"))));
        QTRY_VERIFY(inCard(desk, QStringLiteral("sipProfileActive")));
        // The cards have swapped roles: the workspace account lost its active mark and must now
        // offer Use, which it lacked at the start.
        QVERIFY(inCard(primary, QStringLiteral("useSipProfile")));
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("2001"));

        // Deleting the active account, at once and unasked, makes the workspace account active.
        QVERIFY(h.click(inCard(desk, QStringLiteral("deleteSipProfile"))));
        QTRY_VERIFY(!h.item(QStringLiteral("sipProfile_acct-desk")));
        QTRY_VERIFY(inCard(primary, QStringLiteral("sipProfileActive")));
        // The list gathers the reason of each authentication prompt, so an empty one covers the
        // whole test: neither switching accounts nor deleting one asked for the check.
        QVERIFY(f.auth->reasons.isEmpty());
    }

    // Adding through the dialog: the defaults filled in, Save does nothing without a
    // username, then stores and activates the account with the label made up.
    void addThroughTheDialog()
    {
        signInAs();
        showSheet();
        QVERIFY(h.click(QStringLiteral("addSipAccount")));
        QTRY_VERIFY(dialogShown(QStringLiteral("sipUsernameInput")));
        QCOMPARE(h.text(QStringLiteral("softphoneDialogTitle")), QStringLiteral("Add SIP Account Profile"));
        QCOMPARE(h.fieldText(QStringLiteral("sipDomain")), SoftphoneSettingsSheetState::defaultDomain());
        QCOMPARE(h.fieldText(QStringLiteral("sipWssUrl")), SoftphoneSettingsSheetState::defaultWssUrl());
        // The domain and the URL are prefilled, so the empty username is the one thing that can
        // hold this save back.
        QVERIFY(h.click(QStringLiteral("sipAccountSave")));
        // Still there after a later round trip and the frame after it.
        QVERIFY(f.roundTrip());
        QVERIFY(h.laidOut());
        QVERIFY(dialogShown(QStringLiteral("sipUsernameInput")));
        QVERIFY(f.controller->customSipProfiles().isEmpty());

        // The spaces are trimmed before anything is derived: " 1005 " becomes 1005, which gives
        // the display name "Ext 1005" and the label "SIP 1005@" followed by the default domain.
        QVERIFY(h.type(QStringLiteral("sipUsername"), QStringLiteral(" 1005 ")));
        QVERIFY(h.type(QStringLiteral("sipPassword"), QStringLiteral("s3cret")));
        QVERIFY(h.click(QStringLiteral("sipAccountSave")));
        QTRY_VERIFY(!h.item(QStringLiteral("sipUsernameInput")));
        // Closing the dialog and storing the account are separate outcomes, so each has its own
        // wait. The size must reach 1 before first() may be called on the list.
        QTRY_COMPARE(f.controller->customSipProfiles().size(), 1);
        const SipAccountProfile added = f.controller->customSipProfiles().first();
        const QString label = QStringLiteral("SIP 1005@") + SoftphoneSettingsSheetState::defaultDomain();
        QCOMPARE(added.label, label);
        QCOMPARE(added.displayName, QStringLiteral("Ext 1005"));
        QCOMPARE(added.password, QStringLiteral("s3cret"));
        // The test touched no activation control, so a new account is activated by the dialog's
        // own default.
        QCOMPARE(f.controller->activeSipProfile()->id, added.id);
        QTRY_COMPARE(h.notices(), QStringList{QStringLiteral("Saved SIP profile ") + label});
        QTRY_VERIFY(inCard(added.id, QStringLiteral("sipProfileActive")));

        // Editing keeps the id: the card is replaced in place.
        QVERIFY(h.click(inCard(added.id, QStringLiteral("editSipProfile"))));
        QTRY_VERIFY(dialogShown(QStringLiteral("sipLabelInput")));
        QCOMPARE(h.text(QStringLiteral("softphoneDialogTitle")), QStringLiteral("Edit ") + label);
        QCOMPARE(h.fieldText(QStringLiteral("sipUsername")), QStringLiteral("1005"));
        QVERIFY(h.type(QStringLiteral("sipLabel"), QStringLiteral("Support")));
        QVERIFY(h.click(QStringLiteral("sipAccountSave")));
        QTRY_COMPARE(f.controller->customSipProfiles().first().label, QStringLiteral("Support"));
        // The count and the id belong together: one profile with the old id shows that the edit
        // replaced the entry, where a save under a new id would have left two.
        QCOMPARE(f.controller->customSipProfiles().size(), 1);
        QCOMPARE(f.controller->customSipProfiles().first().id, added.id);
    }

    // Showing the QR asks the check, then shows the active account's whole provisioning URI.
    void provisioningQr()
    {
        signInAs();
        // The true makes this the active account. The QR exports whichever account is active, so
        // without it the workspace account would be shown.
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(settingsProfile(), true));
        showSheet();
        QVERIFY(h.click(QStringLiteral("showProvisionQr")));
        QTRY_VERIFY(h.shown(QStringLiteral("provisionQrCode")));
        QCOMPARE(h.text(QStringLiteral("softphoneDialogTitle")), QStringLiteral("SIP Provisioning QR"));
        QCOMPARE(h.text(QStringLiteral("provisionQrSubtitle")), QStringLiteral("Scan or paste this URI on another Quorvex mobile/desktop device"));
        QCOMPARE(h.text(QStringLiteral("provisionQrCode")), f.controller->exportActiveSipProvisioningUri());
        // The text alone could match with no code drawn. A module count above zero shows that the
        // item has encoded it.
        QVERIFY(h.item(QStringLiteral("provisionQrCode"))->property("modules").toInt() > 0);
        QVERIFY(h.click(QStringLiteral("provisionQrDone")));
        QTRY_VERIFY(!h.item(QStringLiteral("provisionQrCode")));
    }

    // "Copy Provision URI" on one controller, "Import Provision URI" with the pasted text on
    // a second: the second has the same account, active.
    void provisioningMovesAnAccountToAnotherController()
    {
        signInAs();
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(settingsProfile(), true));
        showSheet();
        QVERIFY(h.click(QStringLiteral("copyProvision")));
        // The clipboard is read after this notice has arrived, because the copy completes later
        // than the click that started it.
        QTRY_COMPARE(h.notices(), QStringList{QStringLiteral("Copied active SIP Provision URI to clipboard")});
        const QString pasted = QGuiApplication::clipboard()->text();
        QVERIFY(pasted.startsWith(QLatin1String("quorvex://provision?")));
        h.close();

        // These locals are unknown to cleanup, so the test closes and tears them down itself. The
        // harness is declared after the fixture and is therefore destroyed before it, which keeps
        // the window from outliving its controller when a failed check returns early.
        ControllerFixture second;
        second.setUp(this);
        second.signIn(makeJwt(3600));
        SettingsHarness other;
        QVERIFY(other.show(second.controller, kSettingsSheet));
        QVERIFY(other.click(QStringLiteral("importProvision")));
        QTRY_VERIFY(other.shown(QStringLiteral("provisionPayload")));
        QCOMPARE(other.text(QStringLiteral("softphoneDialogTitle")), QStringLiteral("Import SIP Provisioning URI / JSON"));
        other.item(QStringLiteral("provisionPayload"))->setProperty("text", pasted);
        QVERIFY(other.click(QStringLiteral("provisionImportConfirm")));
        QTRY_COMPARE(other.notices(), QStringList{QStringLiteral("Imported & activated Front desk")});
        QCOMPARE(second.controller->customSipProfiles().size(), 1);
        SipAccountProfile imported = second.controller->customSipProfiles().first();
        QCOMPARE(second.controller->activeSipProfile()->id, imported.id);
        // The id is overwritten before the comparison, so the test does not depend on which id the
        // second controller gave the account. The remaining fields must have survived the trip
        // through the URI.
        imported.id = settingsProfile().id;
        QCOMPARE(imported, settingsProfile());
        // Looks in the second harness by hand, because inCard searches the member window, which is
        // closed by now.
        QTRY_VERIFY(SettingsHarness::within(other.item(QStringLiteral("sipProfile_") + second.controller->activeSipProfile()->id),
                                            QStringLiteral("sipProfileActive")));
        other.close();
        second.tearDown();
    }

    // Audio: the codec chips write their code; the delay chips show only with auto-answer on,
    // with "After 2s" selected under the defaults.
    void audioTab()
    {
        signInAs();
        showSheet();
        chooseTab(1);
        QVERIFY(h.shown(QStringLiteral("softphoneAudioTab")));
        QVERIFY(!h.shown(QStringLiteral("softphoneAccountsTab")));
        QVERIFY(chipChecked(QStringLiteral("codecChip_auto")));
        QVERIFY(h.click(QStringLiteral("codecChip_g722")));
        QTRY_COMPARE(f.controller->softphoneSettings().preferredCodec, QStringLiteral("g722"));
        // The stored code is awaited first and the chip second, which shows that the chip comes to
        // reflect the setting the controller holds. The check after it makes sure that the
        // previous choice is released.
        QTRY_VERIFY(chipChecked(QStringLiteral("codecChip_g722")));
        QVERIFY(!chipChecked(QStringLiteral("codecChip_auto")));

        QVERIFY(h.item(QStringLiteral("echoCancellationSwitch"))->property("checked").toBool());
        QVERIFY(h.click(QStringLiteral("echoCancellationSwitch")));
        QTRY_VERIFY(!f.controller->softphoneSettings().echoCancellation);
        QTRY_VERIFY(!h.item(QStringLiteral("echoCancellationSwitch"))->property("checked").toBool());

        // Checked before the switch is touched. Without it, the chip's appearance further down
        // would not prove that turning on auto-answer is what reveals it.
        QVERIFY(!h.shown(QStringLiteral("autoAnswerDelayChip_2")));
        QVERIFY(h.click(QStringLiteral("autoAnswerSwitch")));
        QTRY_VERIFY(h.shown(QStringLiteral("autoAnswerDelayChip_2")));
        QVERIFY(chipChecked(QStringLiteral("autoAnswerDelayChip_2")));
        QVERIFY(h.click(QStringLiteral("autoAnswerDelayChip_0")));
        // Zero is a real choice, an answer without delay, and has to be stored as the number 0
        // rather than fall back to the default of 2.
        QTRY_COMPARE(f.controller->softphoneSettings().autoAnswerDelaySec, 0);
    }

    // Security: an old expiry of 300 s selects no chip, and 240 writes 240; the relay
    // switch changes the box's line and the header's summary at once; the non-administrator
    // sees no set-up button.
    void securityTab()
    {
        signInAs();
        // Stored before the sheet opens, so the tab starts with a value that has no chip: 300 lies
        // between 240 and 600. copyWith changes this field and leaves the others as they were.
        QCoro::waitFor(f.controller->updateSoftphoneSettings(f.controller->softphoneSettings().copyWith({.registerExpiresSec = 300})));
        showSheet();
        chooseTab(2);
        QVERIFY(h.shown(QStringLiteral("softphoneSecurityTab")));
        for (const char* chip : {"expiryChip_120", "expiryChip_240", "expiryChip_600"})
            QVERIFY2(!chipChecked(QString::fromLatin1(chip)), chip);
        QVERIFY(h.click(QStringLiteral("expiryChip_240")));
        QTRY_COMPARE(f.controller->softphoneSettings().registerExpiresSec, 240);
        QTRY_VERIFY(chipChecked(QStringLiteral("expiryChip_240")));

        QVERIFY(h.text(QStringLiteral("encryptionBoxText")).contains(QStringLiteral("• ICE Privacy: Adaptive STUN + TURN")));
        // Taken before the click, so that the later comparison shows a change. After the wait for
        // the box's text the summary is read without a wait of its own, so both have to be updated
        // together.
        const QString summary = h.text(QStringLiteral("softphoneSecuritySummary"));
        QVERIFY(h.click(QStringLiteral("turnRelaySwitch")));
        QTRY_VERIFY(h.text(QStringLiteral("encryptionBoxText")).contains(QStringLiteral("• ICE Privacy: TURN Relay Only (Peer IP Hidden)")));
        QVERIFY(h.text(QStringLiteral("softphoneSecuritySummary")) != summary);
        QCOMPARE(h.text(QStringLiteral("softphoneSecuritySummary")), f.controller->activeSipSecuritySummary());

        QVERIFY(chipChecked(QStringLiteral("dtmfChip_rfc2833")));
        // Clicks the chip that is already selected: it must stay checked, as a radio button would,
        // so that one mode remains chosen.
        QVERIFY(h.click(QStringLiteral("dtmfChip_rfc2833")));
        QVERIFY(chipChecked(QStringLiteral("dtmfChip_rfc2833")));
        QVERIFY(h.click(QStringLiteral("dtmfChip_info")));
        QTRY_COMPARE(f.controller->softphoneSettings().dtmfMode, QStringLiteral("info"));

        QVERIFY(!h.shown(QStringLiteral("configureAgora")));
        QVERIFY(h.click(QStringLiteral("agoraFallbackSwitch")));
        QTRY_VERIFY(!f.controller->softphoneSettings().agoraFallbackEnabled);

        f.service->on("POST", QStringLiteral("/api/mobile/push/heartbeat"), Reply::json(502, Json::object()));
        QVERIFY(h.click(QStringLiteral("verifyHeartbeat")));
        // The leading line break in the expected ending shows that the failure is added as a line
        // of its own below the existing text.
        QTRY_VERIFY(h.text(QStringLiteral("wakeupBoxText")).endsWith(QStringLiteral("\nHeartbeat failed — check gateway connectivity")));
    }

    // An administrator's set-up: the stored App ID filled in, the certificate field says a
    // blank keeps it, and Save sends no certificate then.
    void agoraSetUpDialog()
    {
        // Both replies are registered before signing in, because the configuration is fetched
        // without the sheet being open. The wait for the App ID then makes sure that the dialog
        // has a value to fill in.
        f.service->on("GET", QStringLiteral("/api/mobile/agora/config"),
                      Reply::json(Json{{"app_id", "abc123"}, {"has_certificate", true}, {"enabled", true}}));
        f.service->on("PUT", QStringLiteral("/api/mobile/agora/config"), Reply::json(Json::object()));
        signInAs(QStringLiteral("tenant_admin"));
        QTRY_COMPARE(f.controller->ai()->agoraAppId(), QStringLiteral("abc123"));
        showSheet();
        chooseTab(2);
        QVERIFY(h.click(QStringLiteral("configureAgora")));
        QTRY_VERIFY(h.shown(QStringLiteral("agoraAppIdInput")));
        QCOMPARE(h.fieldText(QStringLiteral("agoraAppId")), QStringLiteral("abc123"));
        QCOMPARE(h.text(QStringLiteral("agoraCertificateLabel")), QStringLiteral("Primary Certificate (leave blank to keep)"));
        QVERIFY(h.item(QStringLiteral("agoraEnabledSwitch"))->property("checked").toBool());
        // The typed text replaces abc123 and is trimmed, so " new-id " is sent as "new-id". The
        // switch starts on, so the single click after it sends "enabled":false.
        QVERIFY(h.type(QStringLiteral("agoraAppId"), QStringLiteral(" new-id ")));
        QVERIFY(h.click(QStringLiteral("agoraEnabledSwitch")));
        QVERIFY(h.click(QStringLiteral("agoraSave")));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/mobile/agora/config")), 1);
        const QByteArray body = f.service->requestsTo("PUT", QStringLiteral("/api/mobile/agora/config")).first().body;
        QVERIFY(body.contains("\"app_id\":\"new-id\""));
        QVERIFY(body.contains("\"enabled\":false"));
        // The key must be missing altogether. An empty string would be a value in its own right,
        // while the label promises that a blank keeps the stored certificate.
        QVERIFY(!body.contains("app_certificate"));
        QTRY_COMPARE(h.notices(), QStringList{QStringLiteral("Saved Agora 3+ Group Meeting configuration")});
    }

    // Through Kamailio: a change of relay-only, DTMF mode or expiry registers afresh.
    void settingsThatReRegister_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        // Each row names a tab and a control that moves its setting off the default. A control for
        // the value already held would leave nothing changed to register for.
        QTest::newRow("relay-only") << 2 << "turnRelaySwitch";
        QTest::newRow("DTMF mode") << 2 << "dtmfChip_info";
        QTest::newRow("expiry") << 2 << "expiryChip_600";
    }
    void settingsThatReRegister()
    {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QVERIFY(pbx.signInRegistered(f));
        showSheet();
        chooseTab(tab);
        const QString accepted = QStringLiteral("REGISTER 1002 accepted");
        // Counted after the sign-in has registered and before the click, so the first registration
        // does not satisfy the wait. With one accepted line in the log now, the test waits for a
        // second.
        const int registers = int(pbx.server->log().count(accepted));
        QVERIFY(h.click(control));
        QTRY_VERIFY_WITH_TIMEOUT(pbx.server->log().count(accepted) > registers, 8000);
        // The server can log its acceptance before the client has handled the reply, so the
        // controller's own status is awaited separately.
        QTRY_COMPARE(f.controller->sipStatus(), SipRegStatus::registered);
    }

    // Through Kamailio: the codec chosen in the sheet leads the offer of the next call
    // that reaches the far phone.
    void codecPreferenceReachesTheNextOffer()
    {
        QVERIFY(pbx.signInRegistered(f));
        auto farMedia = std::make_shared<FakeCallMediaFactory>();
        TestPhone* far = pbx.phone(QStringLiteral("1001"), farMedia);
        showSheet();
        chooseTab(1);
        QVERIFY(h.click(QStringLiteral("codecChip_pcmu")));
        // The call starts after the preference is stored, because the offer has to be made from
        // the new setting.
        QTRY_COMPARE(f.controller->softphoneSettings().preferredCodec, QStringLiteral("pcmu"));

        f.controller->startOutboundCall(far->ext);
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("incoming:")), 5000);
        QCoro::waitFor(far->engine->answerIncoming(false));
        // last() can still be null while the far phone has no media, so it is tested before its
        // list is read. The far phone is the one being called, so the first remote description it
        // receives is the caller's offer.
        QTRY_VERIFY_WITH_TIMEOUT(farMedia->last() && !farMedia->last()->remoteSdps.isEmpty(), 5000);
        const QString offer = farMedia->last()->remoteSdps.first();
        // Captures the first payload number after the port and the transport. SDP lists formats in
        // order of preference, so "m=audio 9 UDP/TLS/RTP/SAVPF 0 8" yields 0, the static number of
        // PCMU.
        QRegularExpression audio(QStringLiteral("m=audio \\d+ [A-Z/]+ (\\d+)"));
        const QRegularExpressionMatch m = audio.match(offer);
        QVERIFY2(m.hasMatch(), qPrintable(offer));
        QCOMPARE(m.captured(1), QStringLiteral("0")); // PCMU first
        f.controller->hangupCall();
        // Waiting for the far side to see the end lets the call finish before cleanup takes the
        // server down.
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("ended:")), 5000);
    }
};

QUORVEX_TEST_MAIN(TestSoftphoneSettingsSheet)
#include "tst_softphone_settings_sheet.moc"
