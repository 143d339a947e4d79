// The softphone settings sheet's state against the real controller and the fake service:
// the account built from the dialog, one setting written at a time, the accounts list that
// follows the controller, provisioning behind the sensitive-action check, the import's
// notices, the heartbeat text and the group-meeting set-up.

#include "controller/controller_fixture.h"
#include "screens/softphone/softphone_settings_sheet_state.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Calls the sheet's state object directly, without QML, and checks what it stores through the
// controller, which signals it sends and which texts it composes. A typical test signs in, binds a
// fresh state with makeState, attaches signal spies and then calls the method a control would
// call. Results come back through the event loop, so tests wait for a notice or a stored value
// before comparing the rest. Where the authentication check matters, protect runs before the
// sign-in and fixes its answer, and the fixture records the reason given for each prompt.
const QString kAgora = QStringLiteral("/api/mobile/agora/config");
const QString kHeartbeat = QStringLiteral("/api/mobile/push/heartbeat");

// All six arguments are strings, so a swapped pair still compiles. The order is that of
// SipProfileForm's fields, and saveProfile takes the same order after its leading id.
SipProfileForm form(const QString& label, const QString& username, const QString& displayName, const QString& domain,
                    const QString& wssUrl, const QString& password)
{
    return SipProfileForm{label, username, displayName, domain, wssUrl, password};
}

// Collects the first argument of each emission in order. Tests compare the whole list, so a
// repeated or unexpected notice fails them as surely as a missing one.
QStringList notices(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.value(0).toString();
    return out;
}

} // namespace

// Lets the form travel through QVariant in a test data column. The macro has to stand outside any
// namespace and needs the type's full name.
Q_DECLARE_METATYPE(quorvex::SipProfileForm)

class TestSoftphoneSettingsState : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Held by pointer so that a test can destroy the state while a request is still open and then
    // build another, as heartbeatText does.
    std::unique_ptr<SoftphoneSettingsSheetState> state;

    // Replaces any earlier state. Spies attach to this particular object, so they have to be
    // created after the call.
    void makeState()
    {
        state = std::make_unique<SoftphoneSettingsSheetState>();
        state->setController(f.controller);
    }
    void signInAs(const QString& role = QStringLiteral("agent"))
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, sampleUser(QStringLiteral("sam@northwind.test"), role));
    }
    // Turns the sensitive-action check on and sets its answer. The preference is written before
    // initialize, so the controller starts with it, and the splash delay is set to zero so that
    // initialize does not wait for it. Tests that also sign in do so afterwards.
    void protect(bool passes)
    {
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_sensitive"), true);
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        QCoro::waitFor(f.controller->initialize());
        f.auth->passes = passes;
    }
    // Keeps the row order, which tests rely on: the workspace account comes first and an added
    // account last.
    QStringList profileIds() const
    {
        QStringList ids;
        for (int row = 0; row < state->profiles()->rowCount(); ++row)
            ids << state->profiles()->get(row).value<SipAccountProfile>().id;
        return ids;
    }

private Q_SLOTS:
    void init() { f.setUp(this); }
    // The state holds the controller it was given, so it is released before the fixture takes that
    // controller down.
    void cleanup()
    {
        state.reset();
        f.tearDown();
    }

    void accountFromTheDialog_data()
    {
        QTest::addColumn<SipProfileForm>("typed");
        QTest::addColumn<QString>("editedId");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("wssUrl");
        QTest::addColumn<QString>("password");
        // The id is made of "sip_", the time passed in and the trimmed username: 1700000000123 and
        // " 1005 " give sip_1700000000123_1005. A display name of nothing but spaces counts as
        // empty and becomes "Ext 1005".
        QTest::newRow("new, label and name left empty, spaces around")
            << form(QString(), QStringLiteral(" 1005 "), QStringLiteral("  "), QStringLiteral(" pbx.test "),
                    QStringLiteral(" wss://pbx.test/sip-ws "), QStringLiteral(" s3cret "))
            << QString() << "sip_1700000000123_1005" << "SIP 1005@pbx.test" << "Ext 1005" << "wss://pbx.test/sip-ws" << "s3cret";
        // With an id given, the time plays no part and the id is kept. The empty password stays
        // empty, since nothing is made up for it as for a label or a name.
        QTest::newRow("edited keeps its id and the texts given")
            << form(QStringLiteral(" UK Branch "), QStringLiteral("2001"), QStringLiteral("Agent 2001"), QStringLiteral("uk.test"),
                    QStringLiteral("wss://uk.test/ws"), QString())
            << "acct-desk" << "acct-desk" << "UK Branch" << "Agent 2001" << "wss://uk.test/ws" << "";
    }
    void accountFromTheDialog()
    {
        QFETCH(SipProfileForm, typed);
        QFETCH(QString, editedId);
        // The clock value is an argument, which is what lets the table state an exact id for a new
        // account.
        const SipAccountProfile p = SoftphoneSettingsSheetState::buildProfile(typed, editedId, 1700000000123);
        QTEST(p.id, "id");
        QTEST(p.label, "label");
        QTEST(p.displayName, "displayName");
        QTEST(p.wssUrl, "wssUrl");
        QTEST(p.password, "password");
        QCOMPARE(p.extensionNumber, typed.username.trimmed());
        QCOMPARE(p.domain, typed.domain.trimmed());
        // Holds for both rows: neither a new nor an edited account from the dialog may pass for
        // the workspace account.
        QVERIFY(!p.isPrimaryWorkspace);
    }

    void dialogSavesOnlyWhenComplete_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("wssUrl");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all three") << "1005" << "pbx.test" << "wss://pbx.test/sip-ws" << true;
        // A field of spaces counts as empty, in line with the trimming that buildProfile does. The
        // URL row further down checks the same with a single space.
        QTest::newRow("only spaces in the domain") << "1005" << "   " << "wss://pbx.test/sip-ws" << false;
        QTest::newRow("no username") << "" << "pbx.test" << "wss://pbx.test/sip-ws" << false;
        QTest::newRow("no URL") << "1005" << "pbx.test" << " " << false;
    }
    void dialogSavesOnlyWhenComplete()
    {
        QFETCH(QString, username);
        QFETCH(QString, domain);
        QFETCH(QString, wssUrl);
        // The rule is first checked by itself, then the same three values go through saveProfile,
        // which has to apply it too.
        QTEST(SoftphoneSettingsSheetState::profileFormComplete(username, domain, wssUrl), "complete");

        // An incomplete save reaches nothing.
        signInAs();
        makeState();
        QSignalSpy notice(state.get(), &SoftphoneSettingsSheetState::noticeRequested);
        state->saveProfile(QString(), QString(), username, QString(), domain, wssUrl, QString(), true);
        // A complete form must give one notice and one stored account, an incomplete one neither,
        // so a single number serves both comparisons.
        const int saved = SoftphoneSettingsSheetState::profileFormComplete(username, domain, wssUrl) ? 1 : 0;
        QTRY_COMPARE(notice.size(), saved);
        QCOMPARE(f.controller->customSipProfiles().size(), saved);
    }

    // Each control replaces its one field of the settings the tab shows.
    void oneSettingAtATime_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");      // the stored key that changes
        QTest::addColumn<QString>("stored");   // its stored value, as JSON
        // The last column is compared with the JSON text of the stored value, so strings carry
        // their own quotes, as in "\"g722\"", while booleans and numbers do not. Each row has to
        // differ from the default, or the wait for a change would run out.
        QTest::newRow("codec") << "preferredCodec" << QVariant(QStringLiteral("g722")) << "preferred_codec" << "\"g722\"";
        QTest::newRow("echo") << "echoCancellation" << QVariant(false) << "echo_cancellation" << "false";
        QTest::newRow("noise") << "noiseSuppression" << QVariant(false) << "noise_suppression" << "false";
        QTest::newRow("gain") << "autoGainControl" << QVariant(false) << "auto_gain_control" << "false";
        QTest::newRow("relay") << "turnRelayOnly" << QVariant(true) << "turn_relay_only" << "true";
        QTest::newRow("dtmf") << "dtmfMode" << QVariant(QStringLiteral("info")) << "dtmf_mode" << "\"info\"";
        QTest::newRow("expiry") << "registerExpiresSec" << QVariant(600) << "register_expires_sec" << "600";
        QTest::newRow("auto-answer") << "autoAnswerEnabled" << QVariant(true) << "auto_answer_enabled" << "true";
        QTest::newRow("delay") << "autoAnswerDelaySec" << QVariant(5) << "auto_answer_delay_sec" << "5";
        QTest::newRow("agora") << "agoraFallbackEnabled" << QVariant(false) << "agora_fallback_enabled" << "false";
    }
    void oneSettingAtATime()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        signInAs();
        makeState();
        // A snapshot of all the settings, taken after signing in. It serves both to notice the
        // change and to prove that the other keys kept their values.
        const Json before = f.controller->softphoneSettings().toJson();
        state->writeSetting(field, value);
        QTRY_VERIFY(f.controller->softphoneSettings().toJson() != before);
        const Json after = f.controller->softphoneSettings().toJson();
        // Walks all the keys that existed before the write. The row's key must hold the new value
        // and the others their old one, so a control that wrote back a stale or default field
        // would be caught here.
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (QString::fromStdString(it.key()) == key)
                QCOMPARE(QString::fromStdString(after[it.key()].dump()), stored);
            else
                QCOMPARE(after[it.key()], it.value());
        }
        // The state's own copy must have caught up with the controller, since the tabs read their
        // values from it.
        QCOMPARE(state->settings(), f.controller->softphoneSettings());
    }

    // Signed out there is no account: the list is empty, and copying or showing the
    // provisioning link asks nothing and shows nothing.
    void signedOutHasNothingToProvision()
    {
        // The check is on and would pass, so the empty list of reasons below shows that both calls
        // stopped before asking, not that the check was switched off.
        protect(true);
        makeState();
        QCOMPARE(state->profiles()->rowCount(), 0);
        QSignalSpy notice(state.get(), &SoftphoneSettingsSheetState::noticeRequested);
        QSignalSpy qr(state.get(), &SoftphoneSettingsSheetState::qrRequested);
        state->copyProvisionUri();
        state->showProvisionQr();
        QVERIFY(f.auth->reasons.isEmpty());
        QCOMPARE(notice.size(), 0);
        QCOMPARE(qr.size(), 0);
    }

    // The list follows the controller: adding activates, deleting the active account
    // falls back to the workspace account.
    void accountsFollowTheController()
    {
        signInAs();
        makeState();
        QCOMPARE(profileIds(), QStringList{QStringLiteral("primary_workspace")});
        QCOMPARE(state->activeProfileId(), QStringLiteral("primary_workspace"));
        QSignalSpy notice(state.get(), &SoftphoneSettingsSheetState::noticeRequested);
        // The empty id means a new account, and the closing true activates it. The display name is
        // left empty here, as the dialog allows.
        state->saveProfile(QString(), QStringLiteral("Desk"), QStringLiteral("2001"), QString(), QStringLiteral("pbx.test"),
                           QStringLiteral("wss://pbx.test/sip-ws"), QStringLiteral("pw"), true);
        QTRY_COMPARE(notices(notice), QStringList{QStringLiteral("Saved SIP profile Desk")});
        QCOMPARE(profileIds().size(), 2);
        const QString id = profileIds().last();
        // This id holds the real time of saving, so just its fixed ends can be compared: the
        // prefix and the username.
        QVERIFY(id.startsWith(QLatin1String("sip_")) && id.endsWith(QLatin1String("_2001")));
        QCOMPARE(state->activeProfileId(), id);

        // Edited with the switch off: stored in place, the active account stays.
        state->saveProfile(id, QStringLiteral("Desk 2"), QStringLiteral("2001"), QString(), QStringLiteral("pbx.test"),
                           QStringLiteral("wss://pbx.test/sip-ws"), QStringLiteral("pw"), false);
        // The second notice marks the end of the edit. The label in the list could not be read
        // reliably before it.
        QTRY_COMPARE(notice.size(), 2);
        // The parentheses around the list are needed: the macro would otherwise take the comma
        // between the two ids as the start of another argument.
        QCOMPARE(profileIds(), (QStringList{QStringLiteral("primary_workspace"), id}));
        QCOMPARE(f.controller->customSipProfiles().first().label, QStringLiteral("Desk 2"));

        // Goes to the workspace account and back to the new one, so that the deletion that follows
        // hits the active account and has to fall back.
        state->activateProfile(QStringLiteral("primary_workspace"));
        QTRY_COMPARE(state->activeProfileId(), QStringLiteral("primary_workspace"));
        state->activateProfile(id);
        QTRY_COMPARE(state->activeProfileId(), id);
        state->deleteProfile(id);
        QTRY_COMPARE(profileIds(), QStringList{QStringLiteral("primary_workspace")});
        QCOMPARE(state->activeProfileId(), QStringLiteral("primary_workspace"));
    }

    void accountDialogAsksTheCheck_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("reason");
        // Adding gives a general reason, while editing names the account, here Desk, because the
        // dialog will show that account's credentials. The wording must not depend on the answer,
        // so passed and refused rows share it.
        QTest::newRow("add, passed") << false << true << "Authenticate to add a custom SIP account";
        QTest::newRow("add, refused") << false << false << "Authenticate to add a custom SIP account";
        QTest::newRow("edit, passed") << true << true << "Authenticate to view or edit SIP credentials for Desk";
        QTest::newRow("edit, refused") << true << false << "Authenticate to view or edit SIP credentials for Desk";
    }
    void accountDialogAsksTheCheck()
    {
        QFETCH(bool, edit);
        QFETCH(bool, passes);
        protect(passes);
        signInAs();
        makeState();
        std::optional<SipAccountProfile> profile;
        // This account is built but not stored: the request works from the value handed to it. The
        // time can be 0 because an id is given.
        if (edit)
            profile = SoftphoneSettingsSheetState::buildProfile(form(QStringLiteral("Desk"), QStringLiteral("2001"), QString(),
                                                                     QStringLiteral("pbx.test"), QStringLiteral("wss://pbx.test"), QString()),
                                                                QStringLiteral("acct-desk"), 0);
        QSignalSpy opened(state.get(), &SoftphoneSettingsSheetState::profileDialogRequested);
        // A null variant asks for an empty dialog to add an account, and one that holds a profile
        // asks for an edit.
        state->requestProfileDialog(profile ? QVariant::fromValue(*profile) : QVariant());
        QTRY_COMPARE(f.auth->reasons.size(), 1);
        QTEST(f.auth->reasons.value(0), "reason");
        QTRY_COMPARE(opened.size(), passes ? 1 : 0);
        // The signal passes the same distinction on: its argument is null when adding and holds
        // the profile when editing. A refusal sends no signal, so there would be no first entry to
        // read.
        if (passes)
            QCOMPARE(opened.first().value(0).isNull(), !edit);
    }

    // Copy and Show carry the active account's whole provisioning form, and only after
    // the check passed; a refusal ends the flow without a message.
    void provisioningBehindTheCheck_data()
    {
        QTest::addColumn<bool>("passes");
        QTest::newRow("passed") << true;
        QTest::newRow("refused") << false;
    }
    void provisioningBehindTheCheck()
    {
        QFETCH(bool, passes);
        protect(passes);
        signInAs();
        makeState();
        const QString uri = f.controller->exportActiveSipProvisioningUri();
        QVERIFY(uri.startsWith(QLatin1String("quorvex://provision?")));
        // A known text is put on the clipboard first, so that a refused copy can be seen to have
        // left it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QSignalSpy notice(state.get(), &SoftphoneSettingsSheetState::noticeRequested);
        QSignalSpy qr(state.get(), &SoftphoneSettingsSheetState::qrRequested);

        state->copyProvisionUri();
        // The first prompt is awaited before the second call, which keeps the two reasons in a
        // known order and shows that each action asks for itself.
        QTRY_COMPARE(f.auth->reasons.size(), 1);
        state->showProvisionQr();
        QTRY_COMPARE(f.auth->reasons.size(), 2);
        const QString reason = QStringLiteral("Authenticate to view or edit SIP credentials for ") + f.controller->activeSipProfile()->label;
        QCOMPARE(f.auth->reasons, (QStringList{reason, reason}));
        // Showing the QR was asked for last, so its signal is the one to wait for before the
        // results of both actions are compared.
        QTRY_COMPARE(qr.size(), passes ? 1 : 0);
        if (!passes) {
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
            QCOMPARE(notice.size(), 0);
            QCOMPARE(qr.size(), 0);
            return;
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), uri);
        QCOMPARE(notices(notice), QStringList{QStringLiteral("Copied active SIP Provision URI to clipboard")});
        QCOMPARE(qr.size(), 1);
        QCOMPARE(qr.first().value(0).toString(), uri);
    }

    // The notice names the account the controller stored, which is always one of the
    // user's own, even when the bundle claims to be the workspace account.
    void importShowsWhatTheControllerStored_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("notice");
        QTest::newRow("plain WebSocket refused")
            << "sip:2002@pbx.test?wss=ws%3A%2F%2Fpbx.test%2Fsip-ws&pass=x" << "Invalid provisioning payload. Check URI or JSON format.";
        QTest::newRow("unreadable") << "hello" << "Invalid provisioning payload. Check URI or JSON format.";
        // Both the id and the flag claim the workspace account. The import still succeeds, but the
        // stored account must come out with another id and without the flag.
        QTest::newRow("claims the workspace account")
            << R"({"id": "primary_workspace", "label": "Claimed", "is_primary_workspace": true, "extension_number": "2002", "domain": "pbx.test", "password": "s3cret", "wss_url": "wss://pbx.test/sip-ws"})"
            << "Imported & activated Claimed";
    }
    void importShowsWhatTheControllerStored()
    {
        QFETCH(QString, payload);
        QFETCH(QString, notice);
        signInAs();
        makeState();
        QSignalSpy spy(state.get(), &SoftphoneSettingsSheetState::noticeRequested);
        state->importPayload(payload);
        QTRY_COMPARE(notices(spy), QStringList{notice});
        // A refused import must leave the list as it was, with the workspace account alone.
        if (notice.startsWith(QLatin1String("Invalid"))) {
            QCOMPARE(profileIds(), QStringList{QStringLiteral("primary_workspace")});
            return;
        }
        QCOMPARE(profileIds().size(), 2);
        // Row 0 is the workspace account, so row 1 is the one just imported.
        const SipAccountProfile imported = state->profiles()->get(1).value<SipAccountProfile>();
        QVERIFY(!imported.isPrimaryWorkspace);
        QVERIFY(imported.id != QLatin1String("primary_workspace"));
        QCOMPARE(state->activeProfileId(), imported.id);
    }

    // The heartbeat's text joins the wake-up lines and stays; one that lands after the
    // sheet closed changes nothing.
    void heartbeatText()
    {
        signInAs();
        makeState();
        f.service->on("POST", kHeartbeat, Reply::json(Json{{"has_wakeable_device", true}}));
        // The starting point for the counts below: three lines with no heartbeat result. The
        // result adds a fourth, while the device line at index 2 changes in place from "Not
        // Registered" to "Confirmed on Server".
        QCOMPARE(state->wakeupText().split(QLatin1Char('\n')).size(), 3);
        QVERIFY(state->wakeupText().contains(QStringLiteral("• Wakeable Device: Not Registered")));
        state->verifyHeartbeat();
        QTRY_VERIFY(!state->heartbeatResult().isEmpty());
        const QStringList lines = state->wakeupText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(2), QStringLiteral("• Wakeable Device: Confirmed on Server"));
        QVERIFY(lines.at(3).startsWith(QLatin1String("Socket ")));
        QCOMPARE(state->heartbeatResult(), lines.at(3));

        // The answer of a sheet that closed meanwhile reaches the controller, and nothing else.
        f.service->on("POST", kHeartbeat, Reply::held(Reply::json(Json{{"apns_configured", true}})));
        // False beforehand, so that when it turns true below, the held answer must be what changed
        // it.
        QVERIFY(!f.controller->apnsConfigured());
        state->verifyHeartbeat();
        // Waits until the service has the second request; the first came from the check above.
        // Destroying the state any sooner could mean that no request was under way yet.
        QTRY_COMPARE(f.service->countOf("POST", kHeartbeat), 2);
        state.reset();
        f.service->releaseHeld();
        // The controller still takes in the answer after the state is gone, which also shows that
        // the late reply has been handled before the new state is examined.
        QTRY_VERIFY(f.controller->apnsConfigured());
        makeState();
        // The result belongs to the state object and not to the controller, so a reopened sheet
        // starts without it and is back to three lines.
        QCOMPARE(state->heartbeatResult(), QString());
        QCOMPARE(state->wakeupText().split(QLatin1Char('\n')).size(), 3);
    }

    void encryptionAndEscalationTexts()
    {
        signInAs(QStringLiteral("tenant_admin"));
        makeState();
        QVERIFY(state->isAdmin());
        // The line breaks on both sides pin this down as a whole line in the middle of the text,
        // not a part of a longer one.
        QVERIFY(state->encryptionText().contains(QStringLiteral("\n• ICE Privacy: Adaptive STUN + TURN\n")));
        QVERIFY(state->encryptionText().split(QLatin1Char('\n')).last().startsWith(QStringLiteral("• Note: RFC 6189 ZRTP requires a native ")));
        const QString summary = state->securitySummary();
        state->writeSetting(QStringLiteral("turnRelayOnly"), true);
        // Waits on the state's own settings, because the two texts compared next are composed by
        // the state.
        QTRY_VERIFY(state->settings().turnRelayOnly);
        QVERIFY(state->encryptionText().contains(QStringLiteral("• ICE Privacy: TURN Relay Only (Peer IP Hidden)")));
        QVERIFY(state->securitySummary() != summary);
        // No App ID has been set in this test, hence the hint to set one. The saving test below
        // checks the other ending, "(App ID Configured)".
        QCOMPARE(state->agoraSubtitle(),
                 QStringLiteral("1-on-1 + 1 consult stays Free P2P; >=3 group meetings escalate to Agora (Set App ID)"));
    }

    // The set-up's save: the certificate only when typed, the service's refusal shown as it
    // comes, the confirmation otherwise.
    void agoraSetUp_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sentCertificate");
        QTest::addColumn<QString>("notice");
        // Two spaces are trimmed to nothing, so the request leaves the certificate out. The next
        // row's " c3rt " is sent trimmed, as c3rt.
        QTest::newRow("blank keeps the certificate") << "  " << 200 << false << "Saved Agora 3+ Group Meeting configuration";
        QTest::newRow("new certificate") << " c3rt " << 200 << true << "Saved Agora 3+ Group Meeting configuration";
        QTest::newRow("refused") << "" << 400 << false << "Bad App ID";
    }
    void agoraSetUp()
    {
        QFETCH(QString, certificate);
        QFETCH(int, status);
        QFETCH(bool, sentCertificate);
        QFETCH(QString, notice);
        signInAs(QStringLiteral("tenant_admin"));
        makeState();
        // The status decides the body: 200 gets an empty object, and 400 gets the error text that
        // the notice must repeat word for word.
        f.service->on("PUT", kAgora, Reply::json(status, status == 200 ? Json::object() : Json{{"error", "Bad App ID"}}));
        QSignalSpy spy(state.get(), &SoftphoneSettingsSheetState::noticeRequested);
        // The certificate comes first and the App ID second. Both are strings, so swapping them
        // would compile. The App ID is trimmed as well, from " any-id " to any-id.
        state->saveAgoraConfig(certificate, QStringLiteral(" any-id "), true);
        QTRY_COMPARE(notices(spy), QStringList{notice});
        const QByteArray body = f.service->requestsTo("PUT", kAgora).value(0).body;
        QVERIFY(body.contains("\"app_id\":\"any-id\""));
        QCOMPARE(body.contains("app_certificate"), sentCertificate);
        if (sentCertificate)
            QVERIFY(body.contains("\"app_certificate\":\"c3rt\""));
        // After a successful save the subtitle reports the App ID as configured without a new
        // sign-in or a new state.
        if (status == 200)
            QVERIFY(state->agoraSubtitle().endsWith(QLatin1String("(App ID Configured)")));
    }
};

QUORVEX_TEST_MAIN(TestSoftphoneSettingsState)
#include "tst_softphone_settings_state.moc"
