// The three pop-ups the call overlay opens, through their openers over the real
// controller: the media security dialog (what it reads of the sample, once), the
// audio-output picker (rows, the check mark, a choice) and the AI copilot sheet (blank
// remarks, errors beside the last good suggestion, the newest request's answer winning).

#include "calling_host.h"
#include "screens/calling/ai_copilot_sheet_state.h"
#include "screens/calling/audio_output_picker_state.h"
#include "screens/calling/security_verification_dialog_state.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Loads each pop-up as QML in a test window, where open() calls the script functions below by name
// and the cases read either the rendered items or the C++ state behind them. init() signs in and
// answers a call first, so the sheets have an active call to work with. The window is made by the
// first open() of a case, which lets the two table-driven cases use the state classes' static
// functions without one. Copilot answers come from the fake service, whose handler has to be in
// place before the remark that depends on it is sent.
const QByteArray kDialogsHost =
    "function openSecurity() { return Sheets.open(SheetCatalog.SecurityVerification, w.contentItem, { controller: w.controller }); }\n"
    "function openPicker() { return Sheets.open(SheetCatalog.AudioOutput, w.contentItem, { controller: w.controller }); }\n"
    "function openCoach() { return Sheets.open(SheetCatalog.AiCopilot, w.contentItem,\n"
    " { controller: w.controller, call: w.controller.call.activeCall }); }";

const QString kAnalyze = QStringLiteral("/api/ai-copilot/analyze");

// Builds an analyze answer from the three fields the sheet shows. The score is a whole number and
// is displayed as a percentage.
Json suggestion(const char* sentiment, int score, const char* reply)
{
    return Json{{"sentiment", sentiment}, {"sentiment_score", score}, {"suggested_reply", reply}};
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain case, so every row
// starts with its own sign-in and its own answered call.
class TestInCallDialogs : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    SettingsHarness h;
    // Owned here and not by the fixture. cleanup() releases it after f.tearDown(), so the call
    // object is still alive while the controller side shuts down.
    std::unique_ptr<FakeSipCall> sipCall;

    // Shows the window if none is up and reuses it otherwise, so a case can open a second pop-up
    // in the same scene. Returns null when the window cannot be shown, so check the result before
    // reading a property from it.
    QObject* open(const char* function)
    {
        if (!h.window && !h.show(f.controller, kDialogsHost))
            return nullptr;
        return callOpener(h.window.get(), function);
    }
    QStringList texts(const QString& name) const { return textsOf(h.window.get(), name); }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        sipCall = answeredCall(f, QStringLiteral("+15550100"));
        // A failed check in init() makes Qt Test skip the case's body, so no case runs without the
        // answered call.
        QVERIFY(sipCall);
    }
    void cleanup()
    {
        // The window goes before the fixture, because its QML holds the controller as a property
        // and its bindings could otherwise still read it during teardown.
        h.close();
        f.tearDown();
        sipCall.reset();
    }

    // hasSample decides whether sas and fingerprint count at all: when it is false the optional
    // stays empty and both are ignored. The code and lines columns are the expected results.
    void securityLines_data()
    {
        QTest::addColumn<bool>("hasSample");
        QTest::addColumn<QString>("sas");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("lines");
        // 31 times "AB:" plus "CD" is 31 * 3 + 2 = 95 characters, the length of a SHA-256 digest
        // written as 32 hex pairs with colons between them.
        const QString fp95 = QStringLiteral("AB:").repeated(31) + QStringLiteral("CD");
        QTest::newRow("no sample") << false << "" << "" << "DTLS-VERIFIED"
                                   << QStringList{"• Signaling: SIP over WSS (TLS 1.3)", "• Media RTP: DTLS-SRTP • WSS",
                                                  "• SRTP Cipher: AES-GCM / DTLS-SRTP", "• Active Codec: AUTO",
                                                  "• Local DTLS SHA-256: Negotiated via ICE/SDP",
                                                  "• Remote DTLS SHA-256: Negotiated via ICE/SDP"};
        // Only the first 29 characters of the fingerprint are shown: ten pairs and nine colons, 20
        // + 9, so the cut falls after a whole pair. The remote line keeps its fallback text
        // because securityLines() fills in only the local fingerprint.
        QTest::newRow("sample with code and a long fingerprint")
            << true << "7K-Q2" << fp95 << "7K-Q2"
            << QStringList{"• Signaling: SIP over WSS (TLS 1.3)", "• Media RTP: DTLS-SRTP • WSS",
                           "• SRTP Cipher: AES_CM_128_HMAC_SHA1_80", "• Active Codec: OPUS 48kHz",
                           "• Local DTLS SHA-256: " + fp95.left(29), "• Remote DTLS SHA-256: Negotiated via ICE/SDP"};
        // An empty code or fingerprint inside a present sample falls back to the same text as a
        // missing sample, while codec and cipher still come from the sample.
        QTest::newRow("sample without code") << true << "" << "" << "DTLS-VERIFIED"
                                             << QStringList{"• Signaling: SIP over WSS (TLS 1.3)", "• Media RTP: DTLS-SRTP • WSS",
                                                            "• SRTP Cipher: AES_CM_128_HMAC_SHA1_80", "• Active Codec: OPUS 48kHz",
                                                            "• Local DTLS SHA-256: Negotiated via ICE/SDP",
                                                            "• Remote DTLS SHA-256: Negotiated via ICE/SDP"};
    }
    void securityLines()
    {
        QFETCH(bool, hasSample);
        QFETCH(QString, sas);
        QFETCH(QString, fingerprint);
        QFETCH(QString, code);
        QFETCH(QStringList, lines);
        std::optional<CallQualitySample> sample;
        if (hasSample) {
            sample = qualitySample(4.3, 0, 3);
            sample->codec = QStringLiteral("OPUS 48kHz");
            sample->transport = QStringLiteral("DTLS-SRTP • WSS");
            sample->cipher = QStringLiteral("AES_CM_128_HMAC_SHA1_80");
            sample->sas = sas;
            sample->localFingerprint = fingerprint;
        }
        QCOMPARE(SecurityVerificationDialogState::code(sample), code);
        // The same "auto" and signaling address are passed for each row, so the step from AUTO to
        // OPUS 48kHz is due to the sample alone: its codec wins over the argument.
        QCOMPARE(SecurityVerificationDialogState::detailLines(sample, QStringLiteral("auto"),
                                                              QStringLiteral("wss://pbx.example.com/sip-ws")),
                 lines);
    }

    // The dialog shows the sample of its opening and does not follow later ones.
    void securityDialogReadsOnce()
    {
        CallQualitySample sample = qualitySample(4.3, 0, 3);
        sample.sas = QStringLiteral("7K-Q2");
        f.controller->call()->setCallQualitySample(sample);
        // The QPointer turns null when the dialog object is destroyed. The last check waits for
        // that, so closing has to delete the dialog and not just hide it.
        QPointer<QObject> dialog = open("openSecurity");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(h.text(QStringLiteral("securityCode")), QStringLiteral("SAS Verification Code: 7K-Q2"));
        QCOMPARE(texts(QStringLiteral("securityLine")).size(), 6);
        sample.sas = QStringLiteral("ZZ-99");
        f.controller->call()->setCallQualitySample(sample);
        // Gives queued updates a chance to arrive first. Without it the code could look unchanged
        // merely because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(h.text(QStringLiteral("securityCode")), QStringLiteral("SAS Verification Code: 7K-Q2"));
        QVERIFY(h.click(QStringLiteral("securityClose")));
        QTRY_VERIFY(!dialog);
    }

    void outputIcons_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("bluetooth") << "Bluetooth Headset" << "bluetooth";
        // This label contains both words, which fixes two rules: case is ignored, and Bluetooth is
        // tried before speaker. Swapping the order would give volume_up here.
        QTest::newRow("bluetooth over speaker") << "BLUETOOTH speaker" << "bluetooth";
        QTest::newRow("speaker") << "Loudspeaker" << "volume_up";
        QTest::newRow("anything else") << "Phone Earpiece" << "headset";
    }
    void outputIcons()
    {
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QCOMPARE(AudioOutputPickerState::outputIcon(label), icon);
    }

    // The picker opens once the outputs are in; the one in use (exactly) has the mark; a
    // choice closes the picker and routes there.
    void pickerMarksAndChooses()
    {
        // Makes "Phone Earpiece" the output in use before the picker opens, so the first row is
        // the one to be marked. waitFor() keeps the event loop running until the selection has
        // finished.
        QCoro::waitFor(f.controller->selectAudioOutput(QStringLiteral("earpiece"), QStringLiteral("Phone Earpiece")));
        QPointer<QObject> picker = open("openPicker");
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("opened").toBool());
        QCOMPARE(texts(QStringLiteral("pbxRowTitle")), (QStringList{QStringLiteral("Phone Earpiece"), QStringLiteral("Loudspeaker")}));
        QList<QQuickItem*> marks = findItems(h.window.get(), QStringLiteral("audioOutputChosen"));
        // Each row has a mark item, hidden when its output is not in use. The count therefore
        // stays at two, and an index into marks is also the row's index.
        QCOMPARE(marks.size(), 2);
        QVERIFY(marks.at(0)->isVisible());
        QVERIFY(!marks.at(1)->isVisible());
        QVERIFY(h.click(findItems(h.window.get(), QStringLiteral("audioOutputRow")).at(1)));
        QTRY_VERIFY(!picker);
        // The click only starts the routing, so the label is waited for. The call's speaker flag
        // is read after the label has changed.
        QTRY_COMPARE(f.controller->audioOutputLabel(), QStringLiteral("Loudspeaker"));
        QVERIFY(f.controller->call()->activeCall()->isSpeaker);

        // A label that differs only in case is another output.
        QCoro::waitFor(f.controller->selectAudioOutput(QStringLiteral("speaker"), QStringLiteral("LOUDSPEAKER")));
        picker = open("openPicker");
        // The pointer is tested first because the expression is evaluated on each retry, and
        // reading a property through a null picker would crash the test.
        QTRY_VERIFY(picker && picker->property("opened").toBool());
        for (QQuickItem* mark : findItems(h.window.get(), QStringLiteral("audioOutputChosen")))
            QVERIFY(!mark->isVisible());
    }

    // A blank remark sends nothing; an answer shows its reply and pill; a failure after
    // it shows the error and keeps the reply.
    void copilotKeepsTheLastGoodSuggestion()
    {
        QPointer<QObject> sheet = open("openCoach");
        QVERIFY(sheet);
        // The sheet exposes its state object as the property "coach". Driving it directly allows
        // remarks that none of the three topic buttons offers.
        AiCopilotSheetState* coach = qvariant_cast<AiCopilotSheetState*>(sheet->property("coach"));
        QVERIFY(coach);
        QCOMPARE(coach->call().number, QStringLiteral("+15550100"));
        // Three spaces count as blank. The remark is turned down within the call itself, so busy()
        // can be checked at once without waiting.
        coach->coach(QStringLiteral("   "));
        QVERIFY(!coach->busy());
        QCOMPARE(f.service->countOf("POST", kAnalyze), 0);

        f.service->on("POST", kAnalyze, Reply::json(suggestion("negative", 32, "Offer a callback from billing.")));
        const QList<QQuickItem*> topics = findItems(h.window.get(), QStringLiteral("copilotTopic"));
        QCOMPARE(topics.size(), 3);
        // A topic button sends its own text as the remark, so remark() and the "text" field of the
        // request must hold the same string.
        QVERIFY(h.click(topics.at(0)));
        QTRY_VERIFY(coach->hasSuggestion());
        QCOMPARE(coach->remark(), QStringLiteral("Customer asking about billing limit & pricing"));
        const QJsonObject sent = QJsonDocument::fromJson(f.service->requestsTo("POST", kAnalyze).constLast().body).object();
        QCOMPARE(sent.value(QStringLiteral("text")).toString(), QStringLiteral("Customer asking about billing limit & pricing"));
        QCOMPARE(sent.value(QStringLiteral("caller")).toString(), QStringLiteral("+15550100"));
        QCOMPARE(sent.value(QStringLiteral("call_uuid")).toString(), f.controller->call()->activeCall()->callUuid);
        QTRY_COMPARE(h.item(QStringLiteral("copilotSentiment"))->property("label").toString(), QStringLiteral("NEGATIVE 32%"));
        QVERIFY(coach->sentimentCritical());
        QCOMPARE(h.text(QStringLiteral("copilotReply")), QStringLiteral("Offer a callback from billing."));

        // From here on the same address answers with status 500, and the text of its "error" field
        // is what error() has to return.
        f.service->on("POST", kAnalyze, Reply::json(500, Json{{"error", "Model busy"}}));
        coach->coach(QStringLiteral("Still angry"));
        QTRY_COMPARE(coach->error(), QStringLiteral("Model busy"));
        QVERIFY(h.shown(QStringLiteral("copilotError")));
        QCOMPARE(coach->suggestedReply(), QStringLiteral("Offer a callback from billing."));
        QVERIFY(!coach->busy());
    }

    // Two requests in flight: the answer to the older one arrives last and is dropped.
    void copilotNewestRequestWins()
    {
        f.service->on("POST", kAnalyze, [](const RecordedRequest& request) {
            const bool older = request.json().value("text", "") == "older remark";
            Reply reply = Reply::json(older ? suggestion("negative", 20, "Older reply") : suggestion("positive", 90, "Newer reply"));
            if (older)
                reply.delayMs = 300;
            return reply;
        });
        QPointer<QObject> sheet = open("openCoach");
        QVERIFY(sheet);
        AiCopilotSheetState* coach = qvariant_cast<AiCopilotSheetState*>(sheet->property("coach"));
        QVERIFY(coach);
        coach->coach(QStringLiteral("older remark"));
        // Waits until the first request has reached the service, which fixes the order of the two
        // and makes sure both are out together.
        QTRY_COMPARE(f.service->countOf("POST", kAnalyze), 1);
        QVERIFY(coach->busy());
        coach->coach(QStringLiteral("newer remark"));
        QTRY_COMPARE(coach->suggestedReply(), QStringLiteral("Newer reply"));
        QVERIFY(coach->busy()); // the older one is still out
        // busy() turns false only once the delayed answer is in as well, so the comparisons after
        // this line see the state left by the older answer, not the state before it.
        QTRY_VERIFY(!coach->busy());
        QCOMPARE(coach->suggestedReply(), QStringLiteral("Newer reply"));
        QCOMPARE(coach->sentimentPill(), QStringLiteral("POSITIVE 90%"));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a .cpp and
// has no header of its own for moc to process.
QUORVEX_TEST_MAIN(TestInCallDialogs)
#include "tst_in_call_dialogs.moc"
