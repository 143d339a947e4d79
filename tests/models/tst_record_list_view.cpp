// A ListView over the record list model and its search proxy, as a screen writes it:
// delegates read roles by name through required properties, and a replaced list keeps the
// delegates of rows that stay.

#include "models/pbx_models.h"
#include "models/record_list_model.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace quorvex;

namespace {

// Two lists share the one model passed in as `rows`: the upper shows it directly, the lower
// through a filter proxy. Upper delegates are named by record id, so a test can follow a record as
// it moves; lower ones by index, since their order is what matters. At 20 pixels a row, each 190
// pixel list has room for the three rows used. `rows` is required, so the window must be created
// with it.
const QByteArray kWindow =
    "Window {\n"
    "    id: win\n"
    "    width: 320; height: 400\n"
    "    required property RecordListModel rows\n"
    "    property string search\n"
    "    function nameAt(row) { return win.rows.get(row).name }\n"
    "    Text { objectName: \"count\"; text: win.rows.count; textFormat: Text.PlainText }\n"
    "    Column {\n"
    "        y: 20\n"
    "        ListView {\n"
    "            objectName: \"list\"\n"
    "            width: 320; height: 190\n"
    "            model: win.rows\n"
    "            delegate: Text {\n"
    "                required property string name\n"
    "                required property string queueExtension\n"
    "                required property pbxQueue record\n"
    "                objectName: \"row_\" + record.id\n"
    "                width: 320; height: 20\n"
    "                text: name + \" \" + queueExtension\n"
    "                textFormat: Text.PlainText\n"
    "            }\n"
    "        }\n"
    "        ListView {\n"
    "            objectName: \"filtered\"\n"
    "            width: 320; height: 190\n"
    "            model: RecordFilterModel {\n"
    "                sourceModel: win.rows\n"
    "                filterRoleNames: [\"name\", \"agents\"]\n"
    "                filterText: win.search\n"
    "                sortRoleName: \"name\"\n"
    "            }\n"
    "            delegate: Text {\n"
    "                required property int index\n"
    "                required property string name\n"
    "                objectName: \"match_\" + index\n"
    "                width: 320; height: 20\n"
    "                text: name\n"
    "                textFormat: Text.PlainText\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

// Takes plain literals and reads them as Latin-1. Agents are left empty, so these queues can match
// a search by name only.
PbxQueue viewQueue(const char* id, const char* name, const char* extension)
{
    PbxQueue q;
    q.id = QString::fromLatin1(id);
    q.name = QString::fromLatin1(name);
    q.queueExtension = QString::fromLatin1(extension);
    return q;
}

// The queue whose agent the search finds.
PbxQueue support(const char* name)
{
    // The id and extension are fixed and only the name varies, so the model sees the same row
    // again when the list is replaced. No name in the test contains "carol", so that search can
    // succeed only through the agents.
    PbxQueue q = viewQueue("q2", name, "601");
    q.agents = {QStringLiteral("Carol")};
    return q;
}

// A missing item gives an empty text instead of a crash, so the waiting comparisons can poll until
// the delegate exists.
QString itemText(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

// One test replaces the list in stages, and each stage starts from the rows and delegates the one
// before it left, so the order of the blocks matters.
class TestRecordListView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void delegatesFollowTheList()
    {
        auto engine = testing::makeQmlEngine();
        // Declared before the window and after the engine, so at the end the window goes first,
        // then the model it reads, then the engine.
        RecordListModelOf<PbxQueue> rows;
        rows.setRecords({
            viewQueue("q1", "Sales", "600"),
            support("Support"),
            viewQueue("q3", "Billing", "602"),
        });
        std::unique_ptr<QObject> root(testing::createQml(*engine, kWindow, {{"rows", QVariant::fromValue(&rows)}}));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY(window && testing::showAndWait(window));

        // Delegates are created as the view lays itself out, so the first look has to wait. Once
        // this row is there, the count can be compared at once.
        QTRY_COMPARE(itemText(testing::findItem(window, "row_q2")), QStringLiteral("Support 601"));
        QCOMPARE(itemText(testing::findItem(window, "count")), QStringLiteral("3"));
        QVariant name;
        // An untyped QML function takes and returns QVariant, hence the argument types. It shows
        // that get() gives script a record whose fields can be read by name: row 2 is Billing.
        QVERIFY(QMetaObject::invokeMethod(root.get(), "nameAt", Q_RETURN_ARG(QVariant, name), Q_ARG(QVariant, 2)));
        QCOMPARE(name.toString(), QStringLiteral("Billing"));
        // A QPointer becomes null when its item is destroyed. That is how the later checks tell a
        // delegate that was kept from a new one with the same name and text.
        const QPointer<QQuickItem> q1 = testing::findItem(window, "row_q1");
        const QPointer<QQuickItem> q2 = testing::findItem(window, "row_q2");
        QVERIFY(q1 && q2);

        // One row changes: its delegate stays and shows the new values.
        rows.setRecords({
            viewQueue("q1", "Sales", "600"),
            support("Helpdesk"),
            viewQueue("q3", "Billing", "602"),
        });
        // Reads through the pointer taken earlier. Had the delegate been replaced, the pointer
        // would be null, the text empty, and the wait would run out.
        QTRY_COMPARE(itemText(q2), QStringLiteral("Helpdesk 601"));
        QCOMPARE(testing::findItem(window, "row_q2"), q2.data());

        // A row arrives at the top and one leaves: the others keep their delegates.
        rows.setRecords({
            viewQueue("q0", "Onboarding", "599"),
            viewQueue("q1", "Sales", "600"),
            support("Helpdesk"),
        });
        // q0 arrives and q3 leaves, so the count is still 3 while q1 and q2 have each moved down a
        // row. Waiting for the new row ensures that the view has caught up before the old pointers
        // are checked.
        QTRY_COMPARE(itemText(testing::findItem(window, "row_q0")), QStringLiteral("Onboarding 599"));
        QCOMPARE(itemText(testing::findItem(window, "count")), QStringLiteral("3"));
        QVERIFY(q1 && q2);
        QCOMPARE(testing::findItem(window, "row_q1"), q1.data());
        QCOMPARE(testing::findItem(window, "row_q2"), q2.data());

        // The search proxy, sorted by name, narrowed by text from QML.
        QTRY_COMPARE(itemText(testing::findItem(window, "match_0")), QStringLiteral("Helpdesk"));
        // By name the order is Helpdesk, Onboarding, Sales, though the source has q0, q1, q2;
        // index 2 is therefore Sales.
        QCOMPARE(itemText(testing::findItem(window, "match_2")), QStringLiteral("Sales"));
        // The spaces are trimmed, and the text matches q2 through its agent.
        root->setProperty("search", QStringLiteral(" carol "));
        // The count is what proves the narrowing: Helpdesk was at index 0 before the search as
        // well, so its text alone would not.
        QTRY_COMPARE(testing::findItem(window, "filtered")->property("count").toInt(), 1);
        QTRY_COMPARE(itemText(testing::findItem(window, "match_0")), QStringLiteral("Helpdesk"));
    }
};

QUORVEX_TEST_MAIN(TestRecordListView)
#include "tst_record_list_view.moc"
