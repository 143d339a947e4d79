// The call-handling sheet over the real controller and the fake service, opened by the
// shell: the target check, a private copy until Save, what one save sends, a refusal that
// puts everything back and shows its error once, the saving state, and a sheet closed while
// its save runs.

#include "screens/shell/call_forwarding_sheet_state.h"
#include "screens/shell/shell_harness.h"
#include "support/test_main.h"

#include <QJSValue>
#include <QPointer>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QString kForwardingFeatures = QStringLiteral("/api/extensions/ext_1001/features");
const QString kForwardingNotSaved = QStringLiteral("Not saved. Check your connection and try again.");

Json forwardingExtension()
{
    return Json{{"id", "ext_1001"},      {"extension_number", "1001"}, {"caller_id_name", "Sam Agent"},
                {"dnd_enabled", false},  {"call_waiting", true},       {"forward_to", "2001"},
                {"forward_busy", ""},    {"forward_noanswer", "3001"}};
}

} // namespace

class TestCallForwardingSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<ShellHarness> h;

    // Signed in with the own extension 1001 in the list, its features copied in, the shell shown.
    void signInWithOwnExtension(const QString& role = QStringLiteral("agent"))
    {
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(Json::array({forwardingExtension()})));
        f.service->on("PUT", kForwardingFeatures, Reply::json(forwardingExtension()));
        QVERIFY(h->signInAndShow(role));
        QTRY_COMPARE(f.controller->forwardTo(), QStringLiteral("2001"));
    }

    CallForwardingSheetState* open()
    {
        QVariant made;
        if (!QMetaObject::invokeMethod(h->shell, "openCallForwarding", Q_RETURN_ARG(QVariant, made)))
            return nullptr;
        // Opened once it has risen into place.
        if (!QTest::qWaitFor([this] { return sheet() && sheet()->property("opened").toBool(); }, 5000)
            || !waitForLayout(h->window.get()))
            return nullptr;
        return sheet()->findChild<CallForwardingSheetState*>();
    }

    QObject* sheet() const { return h->window->findChild<QObject*>(QStringLiteral("callForwardingSheet")); }
    bool sheetShown() const { return sheet() && sheet()->property("visible").toBool(); }

    void type(const QString& field, const QString& text)
    {
        QQuickItem* input = h->item(field + QStringLiteral("Input"));
        QVERIFY(input);
        input->setProperty("text", QString());
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(h->window.get(), c.toLatin1());
    }

    Json lastSent() const
    {
        const QList<RecordedRequest> sent = f.service->requestsTo("PUT", kForwardingFeatures);
        return sent.isEmpty() ? Json() : sent.last().json();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        h = std::make_unique<ShellHarness>(f);
    }
    void cleanup()
    {
        h.reset();
        f.tearDown();
    }

    void targetCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("only spaces") << "   " << true << "";
        QTest::newRow("two-digit extension") << "12" << true << "12";
        QTest::newRow("extension with blanks around") << "  2001 " << true << "2001";
        QTest::newRow("number in digit groups") << "+44 20 7946 0018" << true << "+442079460018";
        QTest::newRow("star and hash codes") << "*72#" << true << "*72#";
        QTest::newRow("twenty digits") << "12345678901234567890" << true << "12345678901234567890";
        QTest::newRow("single digit") << "7" << false << "";
        QTest::newRow("twenty-one digits") << "123456789012345678901" << false << "";
        QTest::newRow("a letter") << "20a1" << false << "";
        QTest::newRow("a word") << "voicemail" << false << "";
        QTest::newRow("plus inside") << "44+20" << false << "";
        QTest::newRow("two pluses") << "++4420" << false << "";
        QTest::newRow("dashes") << "020-7946" << false << "";
    }
    void targetCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, sent);
        const QString error = CallForwardingSheetState::validate(text);
        QCOMPARE(error.isEmpty(), valid);
        if (!valid)
            QCOMPARE(error, QStringLiteral("Use an extension or a number like +441234567890"));
        else
            QCOMPARE(CallForwardingSheetState::normalizedTarget(text), sent);
    }

    // The sheet edits a copy: nothing reaches the controller or the service until Save,
    // which sends all five values at once, the targets without their spaces, and closes.
    void editsStayPrivateUntilSaved()
    {
        signInWithOwnExtension();
        CallForwardingSheetState* form = open();
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Call handling"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Extension 1001"));
        QCOMPARE(h->textOf(QStringLiteral("forwardAllInput")), QStringLiteral("2001"));
        QCOMPARE(h->textOf(QStringLiteral("forwardBusyInput")), QString());
        QCOMPARE(h->textOf(QStringLiteral("forwardNoAnswerInput")), QStringLiteral("3001"));

        h->click(QStringLiteral("dndSwitch"));
        h->click(QStringLiteral("callWaitingSwitch"));
        type(QStringLiteral("forwardBusy"), QStringLiteral("+44 20 7946 0018"));
        type(QStringLiteral("forwardAll"), QString());
        QVERIFY(form->dndEnabled());
        QVERIFY(!form->callWaiting());
        QCOMPARE(f.controller->dndEnabled(), false);
        QCOMPARE(f.controller->callWaiting(), true);
        QCOMPARE(f.controller->forwardTo(), QStringLiteral("2001"));
        QCOMPARE(f.controller->forwardBusy(), QString());
        QCOMPARE(f.service->countOf("PUT", kForwardingFeatures), 0);

        h->click(QStringLiteral("callForwardingSave"));
        QTRY_COMPARE(f.service->countOf("PUT", kForwardingFeatures), 1);
        const Json body = lastSent();
        QCOMPARE(body.value("dnd_enabled", false), true);
        QCOMPARE(body.value("call_waiting", true), false);
        QCOMPARE(QString::fromStdString(body.value("forward_to", std::string("?"))), QString());
        QCOMPARE(QString::fromStdString(body.value("forward_busy", std::string())), QStringLiteral("+442079460018"));
        QCOMPARE(QString::fromStdString(body.value("forward_noanswer", std::string())), QStringLiteral("3001"));
        QTRY_VERIFY(!sheetShown());
        QCOMPARE(f.controller->dndEnabled(), true);
        QCOMPARE(f.controller->forwardBusy(), QStringLiteral("+442079460018"));
        // The chip follows the saved value.
        QTRY_COMPARE(h->textOf(QStringLiteral("dndChipLabel")), QStringLiteral("DND"));

        // Each opening starts again from the controller's values.
        form = open();
        QVERIFY(form);
        QVERIFY(form->dndEnabled());
        QCOMPARE(h->textOf(QStringLiteral("forwardBusyInput")), QStringLiteral("+442079460018"));
        QCOMPARE(h->textOf(QStringLiteral("forwardAllInput")), QString());
    }

    // A refusal puts the controller's values back and keeps the sheet open with its own
    // error; the controller's failure text is not shown again as a floating message.
    void aRefusalRestoresAndShowsTheErrorOnce()
    {
        signInWithOwnExtension();
        f.service->on("PUT", kForwardingFeatures, Reply::json(500, Json{{"error", "Feature service unavailable"}}));
        CallForwardingSheetState* form = open();
        QVERIFY(form);
        h->click(QStringLiteral("dndSwitch"));
        type(QStringLiteral("forwardNoAnswer"), QStringLiteral("4001"));
        form->save();
        QTRY_VERIFY(!form->saving());
        QVERIFY(sheetShown());
        QCOMPARE(h->textOf(QStringLiteral("callForwardingError")), kForwardingNotSaved);
        QVERIFY(h->shown(QStringLiteral("callForwardingError")));
        QCOMPARE(f.controller->dndEnabled(), false);
        QCOMPARE(f.controller->forwardNoAnswer(), QStringLiteral("3001"));
        // The user's entries stay.
        QVERIFY(form->dndEnabled());
        QCOMPARE(h->textOf(QStringLiteral("forwardNoAnswerInput")), QStringLiteral("4001"));
        QCOMPARE(h->textOf(QStringLiteral("callForwardingSave")), QStringLiteral("Save"));
        QVERIFY(h->item(QStringLiteral("callForwardingSave"))->isEnabled());
        // Shown once: in the sheet, not again as the shell's floating message.
        QVERIFY(!f.controller->lastActionError());
        QVERIFY(waitForLayout(h->window.get()));
        QVERIFY(h->items(QStringLiteral("floatingNoticeText")).isEmpty());

        // A second save clears the line when it starts and closes the sheet when it goes through.
        f.service->on("PUT", kForwardingFeatures, Reply::held(Reply::json(forwardingExtension())));
        h->click(QStringLiteral("callForwardingSave"));
        QTRY_COMPARE(f.service->countOf("PUT", kForwardingFeatures), 2);
        QVERIFY(!h->shown(QStringLiteral("callForwardingError")));
        QCOMPARE(h->textOf(QStringLiteral("callForwardingSave")), QStringLiteral("Saving…"));
        QVERIFY(!h->item(QStringLiteral("callForwardingSave"))->isEnabled());
        // It cannot be pressed again meanwhile.
        form->save();
        h->pressEnterIn(QStringLiteral("forwardNoAnswer"));
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("PUT", kForwardingFeatures), 2);
        f.service->releaseHeld();
        QTRY_VERIFY(!sheetShown());
        QCOMPARE(f.controller->dndEnabled(), true);
        QCOMPARE(f.controller->forwardNoAnswer(), QStringLiteral("4001"));
    }

    void anInvalidTargetSendsNothing()
    {
        signInWithOwnExtension();
        CallForwardingSheetState* form = open();
        QVERIFY(form);
        type(QStringLiteral("forwardAll"), QStringLiteral("front desk"));
        QCOMPARE(h->textOf(QStringLiteral("forwardAllError")), QStringLiteral("Use an extension or a number like +441234567890"));
        QVERIFY(h->shown(QStringLiteral("forwardAllError")));
        QVERIFY(!h->shown(QStringLiteral("forwardBusyError")));
        QVERIFY(!h->item(QStringLiteral("callForwardingSave"))->isEnabled());
        form->save();
        QVERIFY(!form->saving());
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("PUT", kForwardingFeatures), 0);
        // Emptying the field makes it valid again: no forwarding of that kind.
        type(QStringLiteral("forwardAll"), QString());
        QVERIFY(!h->shown(QStringLiteral("forwardAllError")));
        QVERIFY(h->item(QStringLiteral("callForwardingSave"))->isEnabled());
    }

    // The service's own values that the check would refuse ("voicemail") are no error while
    // they stand as they came: Save stays enabled and sends them back unchanged; a field the
    // user edits is checked as usual.
    void aStoredValueTheCheckRefusesIsKept()
    {
        Json own = forwardingExtension();
        own["forward_noanswer"] = "voicemail";
        own["forward_busy"] = " voicemail ";
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(Json::array({own})));
        f.service->on("PUT", kForwardingFeatures, Reply::json(own));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_COMPARE(f.controller->forwardNoAnswer(), QStringLiteral("voicemail"));
        CallForwardingSheetState* form = open();
        QVERIFY(form);
        QVERIFY(!h->shown(QStringLiteral("forwardNoAnswerError")));
        QVERIFY(!h->shown(QStringLiteral("forwardBusyError")));
        QVERIFY(h->item(QStringLiteral("callForwardingSave"))->isEnabled());

        type(QStringLiteral("forwardNoAnswer"), QStringLiteral("voicemai"));
        QVERIFY(h->shown(QStringLiteral("forwardNoAnswerError")));
        QVERIFY(!h->item(QStringLiteral("callForwardingSave"))->isEnabled());
        type(QStringLiteral("forwardNoAnswer"), QStringLiteral("voicemail"));
        QVERIFY(!h->shown(QStringLiteral("forwardNoAnswerError")));

        h->click(QStringLiteral("dndSwitch"));
        h->click(QStringLiteral("callForwardingSave"));
        QTRY_COMPARE(f.service->countOf("PUT", kForwardingFeatures), 1);
        const Json body = lastSent();
        QCOMPARE(body.value("dnd_enabled", false), true);
        QCOMPARE(QString::fromStdString(body.value("forward_noanswer", std::string())), QStringLiteral("voicemail"));
        QCOMPARE(QString::fromStdString(body.value("forward_busy", std::string())), QStringLiteral("voicemail"));
        QCOMPARE(QString::fromStdString(body.value("forward_to", std::string())), QStringLiteral("2001"));
        QTRY_VERIFY(!sheetShown());
    }

    // Without changes, Save sends the current values; without an own extension nothing is
    // sent and the sheet says so.
    void saveWithoutChangesAndWithoutAnExtension()
    {
        signInWithOwnExtension();
        CallForwardingSheetState* form = open();
        QVERIFY(form);
        form->save();
        QTRY_VERIFY(!form->saving());
        QCOMPARE(f.service->countOf("PUT", kForwardingFeatures), 1);
        const Json body = lastSent();
        QCOMPARE(body.value("dnd_enabled", true), false);
        QCOMPARE(body.value("call_waiting", false), true);
        QCOMPARE(QString::fromStdString(body.value("forward_to", std::string())), QStringLiteral("2001"));
        QTRY_VERIFY(!sheetShown());

        f.controller->setRegisteredExtension(QStringLiteral("1999"));
        form = open();
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Extension 1999"));
        form->save();
        QTRY_VERIFY(!form->saving());
        QCOMPARE(f.service->countOf("PUT", kForwardingFeatures), 1);
        QCOMPARE(h->textOf(QStringLiteral("callForwardingError")), kForwardingNotSaved);
        QVERIFY(waitForLayout(h->window.get()));
        QVERIFY(h->items(QStringLiteral("floatingNoticeText")).isEmpty());
    }

    // Closed while its save runs: the controller finishes the save, the sheet changes
    // nothing further, and a refusal shows once, as the shell's floating message.
    void closedWhileSaving()
    {
        signInWithOwnExtension();
        f.service->on("PUT", kForwardingFeatures, Reply::held(Reply::text(500, "{}")));
        CallForwardingSheetState* form = open();
        QVERIFY(form);
        h->click(QStringLiteral("dndSwitch"));
        h->click(QStringLiteral("callForwardingSave"));
        QTRY_COMPARE(f.service->countOf("PUT", kForwardingFeatures), 1);
        QCOMPARE(f.controller->dndEnabled(), true); // shown at once by the controller
        QPointer<CallForwardingSheetState> gone(form);
        h->key(Qt::Key_Escape);
        QTRY_VERIFY(!gone);
        QCOMPARE(h->selectedTab(), 0);
        f.service->releaseHeld();
        QTRY_COMPARE(f.controller->dndEnabled(), false);
        QTRY_COMPARE(h->textOf(QStringLiteral("floatingNoticeText")),
                     QStringLiteral("Could not save call settings. Nothing was changed."));
        QVERIFY(waitForLayout(h->window.get()));
        QCOMPARE(h->items(QStringLiteral("floatingNoticeText")).size(), 1);
    }

    // Escape closes the sheet first; the back action waits for the next press.
    void escapeClosesTheSheetBeforeGoingBack()
    {
        signInWithOwnExtension();
        f.controller->setSelectedTab(6);
        QTRY_COMPARE(h->pageTitle(), QStringLiteral("My activity"));
        QVERIFY(open());
        h->key(Qt::Key_Escape);
        QTRY_VERIFY(!sheetShown());
        QCOMPARE(h->selectedTab(), 6);
        h->key(Qt::Key_Escape);
        QCOMPARE(h->selectedTab(), 0);
    }

    // The pages' forward action opens it.
    void theForwardActionOpensIt()
    {
        signInWithOwnExtension();
        QJSValue actions = h->shell->property("pageActions").value<QJSValue>();
        QVERIFY(actions.property(QStringLiteral("onForward")).isCallable());
        actions.property(QStringLiteral("onForward")).call();
        QTRY_VERIFY(sheetShown());
    }
};

QUORVEX_TEST_MAIN(TestCallForwardingSheet)
#include "tst_call_forwarding_sheet.moc"
