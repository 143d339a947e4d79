// The queue sheet over the real controller and the fake service, opened as the PBX pages
// open it and driven by objectName: the footer's rules (on a table, the unchecked backup
// delay and answer goal refusing only what no time can be), a new queue with its agents,
// backup people and what it sends, an edit that keeps the number and the answer goal on
// the service, stored values the app does not know going back unchanged, the company
// chips, a refused save and the delete.

#include "screens/pbx/pbx_harness.h"
#include "screens/pbx/queue_form_sheet_state.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// A new queue is posted to this path, while edits and deletes go to the same path with "/" and the
// queue's id appended. The tests pass the bare path to answerWrites even when they expect a PUT or
// a delete.
const QString kCreateQueue = QStringLiteral("/api/queues");



// Holds the values that differ from one sample queue to the next; what the samples share is filled
// in by queue(). The rows are written as positional lists and nearly all the fields are plain
// text, so two swapped values still compile and only show up as a failing test.
struct StoredQueue {
    const char* id;
    const char* tenant;
    const char* name;
    const char* number;
    Json agents;
    const char* strategy;
    const char* overflowType;
    const char* overflowTarget;
    const char* status;
};

// Turns a row into the record the fake service returns. The constants here are expected values
// elsewhere: editsAQueue looks for the 180 second wait, the 30 second backup delay, callbacks on
// and 1003 ticked as backup. The stored answer goal of 25 differs from the 20 a new queue starts
// with.
Json queue(const StoredQueue& q)
{
    return Json{{"id", q.id},
                {"tenant_id", q.tenant},
                {"name", q.name},
                {"queue_extension", q.number},
                {"strategy", q.strategy},
                {"max_wait_sec", 180},
                {"sla_target_sec", 25},
                {"agents", q.agents},
                {"overflow_type", q.overflowType},
                {"overflow_target", q.overflowTarget},
                {"callback_enabled", true},
                {"backup_agents", Json::array({"1003"})},
                {"backup_after_sec", 30},
                {"status", q.status}};
}

// Queues numbered 500, 601, 700, 702 and 703 (701 is the first free one from 700).
Json queues()
{
    // Each row serves a particular case. q_front is the ordinary queue that is edited;
    // q_appointments has no agents and names its menu in lower case; q_spill and q_ai carry
    // overflow kinds the sheet does not offer. q_riverside belongs to the other company, yet its
    // 700 still counts as taken, which is why a tnt_1 administrator is offered 701.
    return Json::array({
        queue({"q_front", "tnt_1", "Front Desk", "500", Json::array({"1001", "1002"}), "round-robin", "voicemail", "1001",
               "active"}),
        queue({"q_appointments", "tnt_1", "Appointments", "601", Json::array(), "fifo", "ivr", "after hours",
               "inactive"}),
        queue({"q_riverside", "tnt_2", "Riverside Desk", "700", Json::array({"2001"}), "ring-all", "hangup", "",
               "active"}),
        queue({"q_spill", "tnt_1", "Overflow", "702", Json::array({"1003"}), "top-down", "ring_group", "600 Reception",
               "active"}),
        queue({"q_ai", "tnt_1", "After Hours Line", "703", Json::array({"1002"}), "ring-all", "ai_agent", "agent-7",
               "active"}),
    });
}

} // namespace

// The form tests share one path: signIn loads the sample queues, open shows the sheet, the harness
// clicks and types by objectName, and the request body the fake service received is compared. Only
// problems() skips the sheet and calls the rule directly. Clicks and requests take effect through
// the event loop, so a QTRY_ check has to come before any plain check that depends on them.
class TestQueueFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Built on f, so it is created after f.setUp and must be gone before f.tearDown.
    std::unique_ptr<PbxHarness> h;

    // The state object is found among the sheet's children, so the pointer is good only as long as
    // the sheet is. A null sheet gives a null state, which the tests catch with QVERIFY before
    // going on.
    QueueFormSheetState* formOf(QObject* sheet) const { return sheet ? sheet->findChild<QueueFormSheetState*>() : nullptr; }
    // Opens the sheet on the controller's own copy of the queue, so signIn must have loaded the
    // list first. With the default empty id nothing matches, the variant stays invalid and the
    // sheet opens for a new queue. A mistyped id does the same without a warning, and then the
    // checks on the title or on the PUT fail.
    QueueFormSheetState* open(const QString& id = QString())
    {
        QVariant existing;
        for (const PbxQueue& q : f.controller->admin()->queues())
            if (q.id == id)
                existing = QVariant::fromValue(q);
        return formOf(h->openSheet(SheetCatalog::QueueForm, existing));
    }
    // The chip of `number` in the picker `picker` (both pickers have one per person).
    QQuickItem* chip(const char* picker, const char* number) const
    {
        // The search starts at the picker's item and not at the window, because "pick_1001" exists
        // under both queueAgents and queueBackupAgents and a wider search could click the wrong
        // one.
        return PbxHarness::child(h->item(QString::fromLatin1(picker)), QStringLiteral("pick_") + QString::fromLatin1(number));
    }
    // The queues are put in place before signing in, so that they are there when the pages load
    // their lists. Signing in as super_admin instead of the default role is what brings up the
    // company chips.
    bool signIn(const QString& role = QStringLiteral("tenant_admin"))
    {
        h->lists["queues"] = queues();
        return h->signInAndShow(role);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The exact
    // request counts, such as 0 and then 1 POST in uncheckedTimes, depend on starting afresh here.
    void init()
    {
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // The harness goes first because it was built on the fixture that is torn down next.
        h.reset();
        f.tearDown();
    }

    // The rows feed the static rule behind the submit button, with the texts as a user could type
    // them. An empty problem means that the form may be saved.
    void problems_data()
    {
        using Fields = QueueFormSheetState::Fields;
        // The column names must match the QFETCH names in problems(), and each row streams its
        // values in this order: creating, fields, hadPeople, problem.
        QTest::addColumn<bool>("creating");
        QTest::addColumn<Fields>("fields");
        // Says whether the stored queue had agents before the edit. It matters only when the
        // agents list is empty and the queue is not a new one.
        QTest::addColumn<bool>("hadPeople");
        QTest::addColumn<QString>("problem");
        const QString wait = QStringLiteral("Longest wait must be between 10 and 3600 seconds.");
        const QString backup = QStringLiteral("The backup delay must be a whole number of seconds.");
        const QString goal = QStringLiteral("The answer goal must be a whole number of seconds.");
        const QStringList one{QStringLiteral("1001")};
        // The last three texts are the longest wait, the backup delay and the answer goal, in that
        // order. They are easy to mix up: "120", "-5", "20" is a bad backup delay, "120", "20",
        // "-20" a bad answer goal.
        const auto make = [&](QString name, QString number, QStringList agents, QString longest, QString delay,
                              QString answer) { return Fields{name, number, agents, longest, delay, answer}; };
        QTest::newRow("fine") << true << make("Support", "701", one, "120", "20", "20") << false << "";
        // A single space counts as no name, so the rule has to look at the trimmed text.
        QTest::newRow("no name") << true << make(" ", "701", one, "120", "20", "20") << false << "Give the queue a name.";
        QTest::newRow("one digit") << true << make("Support", "7", one, "120", "20", "20") << false
                                   << "The queue number must be 2 to 10 digits.";
        // The empty number stands for the edit sheet, which has no number field; checking it there
        // would block every edit.
        QTest::newRow("editing: the number is not checked") << false << make("Support", "", one, "120", "20", "20")
                                                            << true << "";
        // This row and the next two fix the rule for an empty list of agents: refused for a new
        // queue, refused when an edit would remove the last person, accepted when the stored queue
        // had nobody. Without the third case q_appointments could not be saved untouched in
        // storedValuesGoBack.
        QTest::newRow("creating without people") << true << make("Support", "701", {}, "120", "20", "20") << false
                                                 << "Pick at least one person to answer.";
        QTest::newRow("emptying a queue that had people") << false << make("Support", "", {}, "120", "20", "20") << true
                                                          << "Pick at least one person to answer.";
        QTest::newRow("a queue that had none stays so") << false << make("Support", "", {}, "120", "20", "20") << false
                                                        << "";
        // Both limits are inclusive: 10 and 3600 pass, 9 and 3601 do not.
        QTest::newRow("wait 9") << true << make("Support", "701", one, "9", "20", "20") << false << wait;
        QTest::newRow("wait 10") << true << make("Support", "701", one, "10", "20", "20") << false << "";
        QTest::newRow("wait 3600") << true << make("Support", "701", one, "3600", "20", "20") << false << "";
        QTest::newRow("wait 3601") << true << make("Support", "701", one, "3601", "20", "20") << false << wait;
        // Comparisons of NaN with a limit come out false, so a check written as "below 10 or above
        // 3600" would let it through. The rule has to ask whether the value lies inside the range.
        QTest::newRow("wait NaN") << true << make("Support", "701", one, "NaN", "20", "20") << false << wait;
        QTest::newRow("wait negative") << true << make("Support", "701", one, "-120", "20", "20") << false << wait;
        // Unchecked by the Part: a text that is no number stands for the default ...
        QTest::newRow("backup delay a word") << true << make("Support", "701", one, "120", "soon", "20") << false << "";
        // Empties both the backup delay and the answer goal, so neither of them is a required
        // field.
        QTest::newRow("backup delay empty") << true << make("Support", "701", one, "120", "", "") << false << "";
        QTest::newRow("backup delay a fraction") << true << make("Support", "701", one, "120", "2.5", "20") << false << "";
        // ... but no negative, NaN or infinite time.
        QTest::newRow("backup delay negative") << true << make("Support", "701", one, "120", "-5", "20") << false << backup;
        QTest::newRow("backup delay NaN") << true << make("Support", "701", one, "120", "NaN", "20") << false << backup;
        // 2147483648 is one more than 2147483647, the largest value a 32-bit int holds.
        QTest::newRow("backup delay past the largest whole number")
            << true << make("Support", "701", one, "120", "2147483648", "20") << false << backup;
        // Too long even for a signed 64-bit integer, which ends at 9223372036854775807. Parsing it
        // as an integer would fail just as it does for "soon", and words are accepted, so this row
        // keeps a huge number from being taken for a word.
        QTest::newRow("backup delay of twenty digits")
            << true << make("Support", "701", one, "120", "12345678901234567890", "20") << false << backup;
        QTest::newRow("answer goal past the largest whole number")
            << true << make("Support", "701", one, "120", "20", "99999999999") << false << goal;
        // Uses an edit on purpose: the backup delay goes out with a PUT as well, so it is checked
        // there too.
        QTest::newRow("backup delay Infinity") << false << make("Support", "", one, "120", "Infinity", "20") << true
                                               << backup;
        QTest::newRow("answer goal negative") << true << make("Support", "701", one, "120", "20", "-20") << false << goal;
        QTest::newRow("answer goal inf") << true << make("Support", "701", one, "120", "20", "inf") << false << goal;
        // The same "-20" is refused two rows up for a new queue. Here it passes because the PUT
        // carries no sla_target_sec, and the user could not correct a field the edit sheet does
        // not show.
        QTest::newRow("editing: the answer goal is not sent, not checked")
            << false << make("Support", "", one, "120", "20", "-20") << true << "";
    }
    void problems()
    {
        QFETCH(bool, creating);
        QFETCH(QueueFormSheetState::Fields, fields);
        QFETCH(bool, hadPeople);
        QFETCH(QString, problem);
        // Only the message is compared; the empty text is the answer for a form with nothing
        // wrong.
        QCOMPARE(QueueFormSheetState::problemFor(creating, fields, hadPeople).text, problem);
    }

    // A new queue: the next free number from 700, agents and backup people picked, the
    // folded part, and what goes out.
    void createsAQueue()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateQueue);
        QueueFormSheetState* form = open();
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("New queue"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Callers wait in line until someone is free"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Add queue"));
        QCOMPARE(h->textOf(QStringLiteral("queueNumberInput")), QStringLiteral("701"));
        QCOMPARE(h->textOf(QStringLiteral("queueLongestWaitInput")), QStringLiteral("120"));
        QCOMPARE(h->dropdownText(QStringLiteral("queueStrategy")), QStringLiteral("Whoever has been free longest"));
        QCOMPARE(h->dropdownText(QStringLiteral("queueOverflow")), QStringLiteral("Take a voicemail"));
        QCOMPARE(h->textOf(QStringLiteral("queueTargetDropdownHelp")), QStringLiteral("If you leave this empty, the call just ends."));
        // The on switch and the delete button belong to a stored queue, so a new one shows
        // neither, and the body checked below has no status.
        QVERIFY(!h->shown(QStringLiteral("queueOn")));
        QVERIFY(!h->shown(QStringLiteral("queueDelete")));
        QVERIFY(!h->shown(QStringLiteral("queueAdvancedFields")));
        QVERIFY(!form->callBack());

        // Typed with spaces around it; the body and the notice must both have "Support" without
        // them.
        QVERIFY(h->type(QStringLiteral("queue_name"), QStringLiteral(" Support ")));
        // Picked in the reverse of number order. The form and the body must keep 1002 before 1001,
        // so a sorted list would fail here.
        h->click(chip("queueAgents", "1002"));
        h->click(chip("queueAgents", "1001"));
        QTRY_COMPARE(form->agents(), (QStringList{"1002", "1001"}));
        // pick takes the stored value, while dropdownText gives the label the user reads.
        QVERIFY(h->pick(QStringLiteral("queueStrategy"), QStringLiteral("agent-with-least-talk-time")));
        QVERIFY(h->type(QStringLiteral("queueLongestWait"), QStringLiteral("300")));
        h->click(QStringLiteral("queueCallBack"));
        QTRY_VERIFY(form->callBack());
        // The kind comes before the target, because switching the kind empties the target; the
        // other way round 1003 would be lost.
        QVERIFY(h->pick(QStringLiteral("queueOverflow"), QStringLiteral("extension")));
        QVERIFY(h->pick(QStringLiteral("queueTargetDropdown"), QStringLiteral("1003")));

        h->click(QStringLiteral("queueAdvancedToggle"));
        QTRY_VERIFY(h->shown(QStringLiteral("queueAdvancedFields")));
        QCOMPARE(h->textOf(QStringLiteral("queueBackupDelayInput")), QStringLiteral("20"));
        QCOMPARE(h->textOf(QStringLiteral("queueAnswerGoalInput")), QStringLiteral("20"));
        // A different person than the two agents, so that a pick landing in the wrong list shows
        // up in either comparison.
        h->click(chip("queueBackupAgents", "601"));
        QTRY_COMPARE(form->backupAgents(), QStringList{QStringLiteral("601")});
        // The agents' picker keeps its own selection.
        QCOMPARE(form->agents(), (QStringList{"1002", "1001"}));
        QVERIFY(h->type(QStringLiteral("queueBackupDelay"), QStringLiteral("45")));
        QVERIFY(h->type(QStringLiteral("queueAnswerGoal"), QStringLiteral("30")));

        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateQueue), 1);
        const Json body = h->lastBody("POST", kCreateQueue);
        QCOMPARE(bodyText(body, "tenant_id"), QStringLiteral("tnt_1"));
        QCOMPARE(bodyText(body, "name"), QStringLiteral("Support"));
        QCOMPARE(bodyText(body, "queue_extension"), QStringLiteral("701"));
        QCOMPARE(bodyText(body, "strategy"), QStringLiteral("agent-with-least-talk-time"));
        // The second argument is what a missing key would give. It is chosen to differ from the
        // expected value, here 0 against 300, so a key left out of the body fails the check.
        QCOMPARE(body.value("max_wait_sec", 0), 300);
        QCOMPARE(body.value("sla_target_sec", 0), 30);
        QCOMPARE(bodyTexts(body, "agents"), (QStringList{"1002", "1001"}));
        QCOMPARE(bodyText(body, "overflow_type"), QStringLiteral("extension"));
        QCOMPARE(bodyText(body, "overflow_target"), QStringLiteral("1003"));
        QCOMPARE(body.value("callback_enabled", false), true);
        QCOMPARE(bodyTexts(body, "backup_agents"), QStringList{QStringLiteral("601")});
        QCOMPARE(body.value("backup_after_sec", 0), 45);
        QVERIFY(!body.contains("status"));
        // The sheet closes once the service has answered, which is later than the moment the POST
        // is counted, hence another wait.
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("queueFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Created ACD Queue 701 (Support).")});
    }

    // The unchecked times: a word stands for the default, a negative one is refused with
    // the field's message and nothing goes out.
    void uncheckedTimes()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateQueue);
        QueueFormSheetState* form = open();
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("queue_name"), QStringLiteral("Support")));
        h->click(chip("queueAgents", "1001"));
        QTRY_COMPARE(form->agents(), QStringList{QStringLiteral("1001")});
        h->click(QStringLiteral("queueAdvancedToggle"));
        QTRY_VERIFY(h->shown(QStringLiteral("queueAdvancedFields")));
        QVERIFY(h->type(QStringLiteral("queueBackupDelay"), QStringLiteral("-10")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")),
                     QStringLiteral("The backup delay must be a whole number of seconds."));
        // With the backup delay now acceptable, the next message must be the answer goal's, which
        // shows that the error follows the latest attempt.
        QVERIFY(h->type(QStringLiteral("queueBackupDelay"), QStringLiteral("soon")));
        QVERIFY(h->type(QStringLiteral("queueAnswerGoal"), QStringLiteral("NaN")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")),
                     QStringLiteral("The answer goal must be a whole number of seconds."));
        // Two attempts have been refused by now. The wait for the second message comes first, so
        // that a request sent by mistake would have had its chance to be counted.
        QCOMPARE(f.service->countOf("POST", kCreateQueue), 0);
        QVERIFY(h->type(QStringLiteral("queueAnswerGoal"), QStringLiteral("later")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateQueue), 1);
        const Json body = h->lastBody("POST", kCreateQueue);
        // The two fallbacks differ: "soon" is sent as 0 although the field opened with 20, and
        // "later" is sent as 20. The -1 is needed because a missing key read as 0 would look like
        // a correct delay.
        QCOMPARE(body.value("backup_after_sec", -1), 0);
        QCOMPARE(body.value("sla_target_sec", -1), 20);
    }

    // An edit: the stored queue as the sheet shows it; neither the number nor the answer
    // goal nor the company goes out; the on switch sends the status.
    void editsAQueue()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateQueue);
        QueueFormSheetState* form = open(QStringLiteral("q_front"));
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Front Desk"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Queue number 500"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Save changes"));
        // The number cannot be changed after creation, so it appears in the subtitle and has no
        // field.
        QVERIFY(!h->shown(QStringLiteral("queueNumber")));
        QVERIFY(h->shown(QStringLiteral("queueOn")));
        QVERIFY(form->queueOn());
        QVERIFY(form->callBack());
        QCOMPARE(h->dropdownText(QStringLiteral("queueStrategy")), QStringLiteral("Take turns"));
        QCOMPARE(h->textOf(QStringLiteral("queueLongestWaitInput")), QStringLiteral("180"));
        QCOMPARE(h->dropdownText(QStringLiteral("queueTargetDropdown")), QStringLiteral("1001 · Avery Admin"));
        h->click(QStringLiteral("queueAdvancedToggle"));
        QTRY_VERIFY(h->shown(QStringLiteral("queueAdvancedFields")));
        // Checked after the folded part is open; before that the field would be hidden in any case
        // and the check would prove nothing.
        QVERIFY(!h->shown(QStringLiteral("queueAnswerGoal")));
        QCOMPARE(h->textOf(QStringLiteral("queueBackupDelayInput")), QStringLiteral("30"));
        QVERIFY(chip("queueBackupAgents", "1003")->property("checked").toBool());

        h->click(QStringLiteral("queueOn"));
        QTRY_VERIFY(!form->queueOn());
        h->click(QStringLiteral("queueCallBack"));
        QTRY_VERIFY(!form->callBack());
        // The new pick is added behind the stored 1001 and 1002, whose order is kept.
        h->click(chip("queueAgents", "1003"));
        QTRY_COMPARE(form->agents(), (QStringList{"1001", "1002", "1003"}));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/queues/q_front")), 1);
        const Json body = h->lastBody("PUT", QStringLiteral("/api/queues/q_front"));
        QCOMPARE(bodyText(body, "name"), QStringLiteral("Front Desk"));
        QCOMPARE(bodyText(body, "strategy"), QStringLiteral("round-robin"));
        QCOMPARE(body.value("max_wait_sec", 0), 180);
        QCOMPARE(bodyTexts(body, "agents"), (QStringList{"1001", "1002", "1003"}));
        QCOMPARE(bodyText(body, "overflow_type"), QStringLiteral("voicemail"));
        QCOMPARE(bodyText(body, "overflow_target"), QStringLiteral("1001"));
        // The fallback is true here because false is expected; a missing key must not pass for a
        // switch turned off.
        QCOMPARE(body.value("callback_enabled", true), false);
        QCOMPARE(bodyTexts(body, "backup_agents"), QStringList{QStringLiteral("1003")});
        QCOMPARE(body.value("backup_after_sec", 0), 30);
        QCOMPARE(bodyText(body, "status"), QStringLiteral("inactive"));
        // Leaving these keys out is what protects the stored values: a PUT with the sheet's
        // starting goal of 20 would replace the stored 25.
        QVERIFY(!body.contains("queue_extension"));
        QVERIFY(!body.contains("sla_target_sec"));
        QVERIFY(!body.contains("tenant_id"));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("queueFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Updated Queue \"Front Desk\".")});
    }

    // Stored values open onto the sheet's choices where they stand for one, and otherwise
    // stay as they were: saved untouched, each goes back as the service keeps it.
    void storedValuesGoBack_data()
    {
        // After the id come four columns for what the open sheet shows and three for what the PUT
        // carries.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("strategyShown");
        QTest::addColumn<QString>("overflowShown");
        QTest::addColumn<QString>("targetShown");
        QTest::addColumn<QString>("helpShown");
        QTest::addColumn<QString>("strategySent");
        QTest::addColumn<QString>("typeSent");
        QTest::addColumn<QString>("targetSent");
        // "fifo" has no label of its own, so the sheet shows the raw value with a remark. The
        // target "after hours" matches the menu "After Hours" regardless of case, and the menu's
        // spelling is what goes out.
        QTest::newRow("a strategy set on the web, a menu by another case, no help")
            << "q_appointments" << "fifo (set on the web)" << "Open a phone menu" << "After Hours" << ""
            << "fifo" << "ivr" << "After Hours";
        // The stored "600 Reception" is recognised as ring group 600: the sheet shows its present
        // label and sends just the number. The kind is shown with a space for the underscore but
        // sent as ring_group.
        QTest::newRow("a ring group, a kind the sheet does not offer, by an older label")
            << "q_spill" << "In order, from the top" << "ring group (set on the web)" << "600 · Reception" << ""
            << "top-down" << "ring_group" << "600";
        // Nothing matches agent-7, so the text itself is shown and sent; dropping it would wipe
        // the target on an unrelated save.
        QTest::newRow("an AI agent the app does not know")
            << "q_ai" << "Everyone at once" << "ai agent (set on the web)" << "agent-7" << "" << "ring-all"
            << "ai_agent" << "agent-7";
    }
    void storedValuesGoBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, strategyShown);
        QFETCH(QString, overflowShown);
        QFETCH(QString, targetShown);
        QFETCH(QString, helpShown);
        QFETCH(QString, strategySent);
        QFETCH(QString, typeSent);
        QFETCH(QString, targetSent);
        QVERIFY(signIn());
        h->answerWrites(kCreateQueue);
        QueueFormSheetState* form = open(id);
        QVERIFY(form);
        QCOMPARE(h->dropdownText(QStringLiteral("queueStrategy")), strategyShown);
        QCOMPARE(h->dropdownText(QStringLiteral("queueOverflow")), overflowShown);
        QCOMPARE(h->dropdownText(QStringLiteral("queueTargetDropdown")), targetShown);
        // helpShown is used only as a yes or no: an empty text means that the help line must be
        // hidden.
        QCOMPARE(h->shown(QStringLiteral("queueTargetDropdownHelp")), !helpShown.isEmpty());
        // Submitted without touching a field, so whatever the body holds comes from opening the
        // stored queue.
        h->click(QStringLiteral("formSheetSubmit"));
        const QString path = QStringLiteral("/api/queues/") + id;
        QTRY_COMPARE(f.service->countOf("PUT", path), 1);
        const Json body = h->lastBody("PUT", path);
        QCOMPARE(bodyText(body, "strategy"), strategySent);
        QCOMPARE(bodyText(body, "overflow_type"), typeSent);
        QCOMPARE(bodyText(body, "overflow_target"), targetSent);
    }

    // Switching "Then" empties the target; hanging up hides it and sends none.
    void overflowKinds()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateQueue);
        QueueFormSheetState* form = open(QStringLiteral("q_front"));
        QVERIFY(form);
        QVERIFY(h->pick(QStringLiteral("queueOverflow"), QStringLiteral("ivr")));
        // The stored 1001 was a mailbox and means nothing as a phone menu, so it must not be
        // carried over to the new kind.
        QTRY_COMPARE(form->overflowTarget(), QString());
        QVERIFY(!h->shown(QStringLiteral("queueTargetDropdownHelp")));
        QCOMPARE(h->textOf(QStringLiteral("queueTargetDropdownLabel")), QStringLiteral("Which one"));
        QVERIFY(h->pick(QStringLiteral("queueOverflow"), QStringLiteral("hangup")));
        // Hanging up needs no target, so the whole block goes, not just the dropdown.
        QTRY_VERIFY(!h->shown(QStringLiteral("queueTarget")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/queues/q_front")), 1);
        const Json body = h->lastBody("PUT", QStringLiteral("/api/queues/q_front"));
        QCOMPARE(bodyText(body, "overflow_type"), QStringLiteral("hangup"));
        QCOMPARE(bodyText(body, "overflow_target"), QString());
    }

    // The platform administrator's company loses the agents, the backup people and the
    // target picked for another.
    void companyChipsEmptyThePicks()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        h->answerWrites(kCreateQueue);
        // The companies arrive after sign-in. The sheet is opened once both are there, since its
        // chips are made from them.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        QueueFormSheetState* form = open();
        QVERIFY(form);
        QTRY_VERIFY(h->shown(QStringLiteral("queueTenantChips")));
        // One pick goes into each of the three places that depend on the company, so that each has
        // something to lose.
        h->click(chip("queueAgents", "1001"));
        QVERIFY(h->pick(QStringLiteral("queueTargetDropdown"), QStringLiteral("1002")));
        h->click(QStringLiteral("queueAdvancedToggle"));
        QTRY_VERIFY(h->shown(QStringLiteral("queueAdvancedFields")));
        h->click(chip("queueBackupAgents", "1003"));
        QTRY_COMPARE(form->backupAgents(), QStringList{QStringLiteral("1003")});
        QCOMPARE(form->agents(), QStringList{QStringLiteral("1001")});
        h->click(QStringLiteral("tenantChip_tnt_2"));
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        // These are plain comparisons after the wait for the tenant: the picks must already be
        // empty when the new company can be read, so that no save can mix one company with
        // another's people.
        QCOMPARE(form->agents(), QStringList{});
        QCOMPARE(form->backupAgents(), QStringList{});
        QCOMPARE(form->overflowTarget(), QString());
        // The number is not a pick and stays as it was suggested.
        QCOMPARE(form->number(), QStringLiteral("701"));
        // The picker gets its new chips a little later than the state changes, so this one waits
        // for 2001, a person of tnt_2.
        QTRY_VERIFY(chip("queueAgents", "2001"));
    }

    // A refused save keeps the sheet, what was picked and the service's answer.
    void aRefusedSaveKeepsTheSheet()
    {
        QVERIFY(signIn());
        // Answers this one PUT with an error instead of using answerWrites; the text must reach
        // the sheet word for word.
        f.service->on("PUT", QStringLiteral("/api/queues/q_front"), Reply::json(422, Json{{"error", "Agent 1002 is in another queue's rota."}}));
        QueueFormSheetState* form = open(QStringLiteral("q_front"));
        QVERIFY(form);
        h->click(QStringLiteral("queueOn"));
        QTRY_VERIFY(!form->queueOn());
        // Taken after the switch was turned off, and checked to contain that change. Otherwise the
        // comparison after the refusal would also pass for a form reset to its stored values.
        const QStringList typed = h->fieldValues(QStringLiteral("queueFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("queueOn: off")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Agent 1002 is in another queue's rota."));
        QCOMPARE(h->fieldValues(QStringLiteral("queueFormSheet")), typed);
        // The form must leave its saving state after a refusal, so that the user can try again.
        QVERIFY(!form->saving());
        QVERIFY(h->sheetShown(QStringLiteral("queueFormSheet")));
        QVERIFY(!form->queueOn());
        // The refusal is shown in the sheet alone: it must not also appear as the controller's
        // last error or as a notice.
        QVERIFY(!f.controller->lastActionError());
        QVERIFY(h->notices().isEmpty());
    }

    // The delete goes through a confirmation with this title, and then the sheet closes by itself.
    // Unlike the ones for creating and saving, the notice names neither the number nor the queue.
    void deletesAfterConfirming()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateQueue);
        QVERIFY(open(QStringLiteral("q_spill")));
        QVERIFY(h->deleteAfterConfirming(QStringLiteral("Delete this queue?"), QStringLiteral("/api/queues/q_spill")));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("queueFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Deleted call queue.")});
    }

    // Tab reaches every control, the folded part once open; Space opens it and switches.
    void keyboardReachesTheForm()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateQueue);
        // A stored queue with a voicemail target is used because it shows the switch, the target
        // dropdown and the delete button together.
        QueueFormSheetState* form = open(QStringLiteral("q_front"));
        QVERIFY(form);
        // The names are those of the items that take the focus, often an inner "Input" or "Box"
        // and not the field around it. QVERIFY2 prints the name, so a failure tells which control
        // was not reached.
        for (const char* name : {"queue_nameInput", "queueOn", "queueStrategyBox", "queueLongestWaitInput",
                                 "queueCallBack", "queueOverflowBox", "queueTargetDropdownBox", "queueAdvancedToggle",
                                 "deleteButton", "formSheetSubmit"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        // The loop ended on the submit button, so getting back to the toggle relies on Tab
        // wrapping round to the start.
        QVERIFY(tabTo(h->window.get(), QStringLiteral("queueAdvancedToggle")));
        pressKey(h->window.get(), Qt::Key_Space);
        QTRY_VERIFY(h->shown(QStringLiteral("queueAdvancedFields")));
        // Reachable only after the fold is open, which is why it is missing from the list above.
        QVERIFY(tabTo(h->window.get(), QStringLiteral("queueBackupDelayInput")));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("queueCallBack")));
        pressKey(h->window.get(), Qt::Key_Space);
        QTRY_VERIFY(!form->callBack());
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/queues/q_front")), 1);
        // q_front is stored with callbacks on, so false in the body proves that Space changed the
        // switch and that Return sent the form.
        QCOMPARE(h->lastBody("PUT", QStringLiteral("/api/queues/q_front")).value("callback_enabled", true), false);
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the generated .moc must be included below,
// after the class is complete; without it the meta-object code is missing at link time.
QUORVEX_TEST_MAIN(TestQueueFormSheet)
#include "tst_queue_form_sheet.moc"
