// The list model over records and its search proxy, with Qt's model tester attached: every
// way a screen's list is replaced (grow, shrink, reorder, change, disjoint, clear) must reach
// a view as the fewest exact signals, and a view rebuilt only from those signals must end up
// with the rows the model holds.

#include "models/ops_models.h"
#include "models/pbx_models.h"
#include "models/record_filter_model.h"
#include "models/record_list_model.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace quorvex;

namespace {

// Sets only the four fields the tests vary; the rest of the record keeps its own defaults. Two
// queues built from the same arguments can therefore stand for an unchanged row.
PbxQueue queue(const QString& id, const QString& name, const QString& extension = {}, const QStringList& agents = {})
{
    PbxQueue q;
    q.id = id;
    q.name = name;
    q.queueExtension = extension;
    q.agents = agents;
    return q;
}

// "a=Alpha b=Beta": queues with those ids and names (the name defaults to the id).
QList<PbxQueue> queues(const QString& text)
{
    QList<PbxQueue> out;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString id = part.section(QLatin1Char('='), 0, 0);
        // Everything after the first '=' is the name, so "a=B=C" would give id "a" and name "B=C".
        // A name cannot hold a space, since spaces divide the queues. Repeated ids are kept as
        // separate records, which the duplicate key cases need.
        const QString name = part.contains(QLatin1Char('=')) ? part.section(QLatin1Char('='), 1) : id;
        out.append(queue(id, name));
    }
    return out;
}

// `count` rows "r000=r000" ..., reversed when asked.
QString numbered(int count, bool reversed)
{
    QStringList parts;
    // The number is padded to three digits, so i = 7 gives "r007". With no '=' in the text,
    // queues() uses the id as the name too.
    for (int i = 0; i < count; ++i)
        parts.append(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')));
    if (reversed)
        std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char(' '));
}

// `count` rows "r000" ..., those for which `fresh` holds replaced by new rows "n000" ...
QString replaced(int count, const std::function<bool(int)>& fresh)
{
    QStringList parts;
    // A new row takes the index of the one it replaces: four rows with the even ones fresh give
    // "n000 r001 n002 r003". The kept rows stay in order, so such a change needs no moves.
    for (int i = 0; i < count; ++i)
        parts.append(QLatin1Char(fresh(i) ? 'n' : 'r') + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

// `removals` removals then `insertions` insertions, as the view hears them.
QString separately(int removals, int insertions)
{
    // separately(2, 1) gives "remove remove insert". The removals stand first because the model is
    // expected to finish taking rows out before it puts new ones in.
    return (QStringList(removals, QStringLiteral("remove")) + QStringList(insertions, QStringLiteral("insert"))).join(QLatin1Char(' '));
}

// Looks the role up backwards, from name to number, because role numbers are the model's own
// affair. A name the model lacks gives -1.
int role(const QAbstractItemModel& model, const char* name)
{
    return model.roleNames().key(name, -1);
}

// What a view believes the rows are (id and name), kept only from the model's signals and
// compared with the model after each one: a signal naming the wrong rows, or a change the
// model shows before telling it, is caught where it happens.
class ViewMirror : public QObject {
public:
    // Equality covers the id and the name, so a row that keeps its key but changes its name counts
    // as different. Other fields of a record are not mirrored, and a change in them alone would
    // not show here.
    struct Row {
        QString id;
        QString name;
        bool operator==(const Row&) const = default;
    };

    // `rewrites`: the model may tell a row's new record, under another key, as a data change.
    explicit ViewMirror(QAbstractItemModel* model, bool rewrites = false) : m_model(model), m_rewrites(rewrites)
    {
        // The starting rows are read once, so the mirror has to be built after the model's first
        // fill; signals sent before that are not in its events. An empty model gives read(0, -1),
        // which is an empty list.
        rows = read(0, model->rowCount() - 1);
        // `first` and `last` are both included, and the model already holds the new rows when this
        // signal comes, so they can be read from it. Inserting at first + i keeps their order:
        // rows 0 to 1 arriving in front of "c d" land as a at 0 and b at 1.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            const QList<Row> added = read(first, last);
            for (int i = 0; i < added.size(); ++i)
                rows.insert(first + i, added[i]);
            step(QStringLiteral("insert"));
        });
        // The removed rows are gone from the model by now, so only the numbers are used. Both ends
        // are included, hence the + 1: first = last = 2 removes one row.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            rows.remove(first, last - first + 1);
            step(QStringLiteral("remove"));
        });
        // `before` counts rows as they stood before the move. Taking the block out first shifts
        // the target up when the block moves down: row 0 of four moved to the end comes with
        // before = 4 and lands at 4 - 1 = 3. Moving up needs no correction.
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int before) {
                    const QList<Row> block = rows.mid(first, last - first + 1);
                    rows.remove(first, block.size());
                    const int at = before > last ? before - int(block.size()) : before;
                    for (int i = 0; i < block.size(); ++i)
                        rows.insert(at + i, block[i]);
                    step(QStringLiteral("move"));
                });
        // The new values are read from the model, but the old rows are kept until their keys have
        // been compared. Overwriting them first would hide a row that turned into another one,
        // because the comparison in step() would then match.
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            const QList<Row> now = read(from.row(), to.row());
            for (int i = 0; i < now.size(); ++i) {
                if (!m_rewrites && rows[from.row() + i].id != now[i].id)
                    fail(QStringLiteral("a data change gave row %1 another key").arg(from.row() + i));
                rows[from.row() + i] = now[i];
            }
            step(QStringLiteral("change"));
        });
        // Takes one persistent index for each mirrored row, so that m_held[i] belongs to rows[i].
        // A layout signal does not say where rows went; the model's update of persistent indexes
        // is the only way to learn it.
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
            m_held.clear();
            for (int i = 0; i < rows.size(); ++i)
                m_held.append(QPersistentModelIndex(m_model->index(i, 0)));
        });
        // Puts each old row where its index now points: when 200 rows are reversed, m_held[0] is
        // at row 199, so rows[0] goes there. The names are carried over and not read again, so a
        // new name that the model shows before its own data change is reported as a mismatch.
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            QList<Row> moved(rows.size());
            for (int i = 0; i < m_held.size(); ++i)
                moved[m_held[i].row()] = rows[i];
            rows = moved;
            step(QStringLiteral("layout"));
        });
        // Reading everything again makes the rows match after a reset whatever the model did. A
        // needless reset therefore shows only in `events`, which is why the tests compare that
        // list exactly.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            rows = read(0, m_model->rowCount() - 1);
            step(QStringLiteral("reset"));
        });
    }

    QList<Row> rows;
    // One word for each signal in the order heard: insert, remove, move, change, layout or reset.
    // A signal that covers several adjacent rows is still one word.
    QStringList events;
    // Empty as long as no check has failed. The tests look at it before the events and rows, so
    // the report names the step that went wrong and not just the final difference.
    QString failure;

private:
    // Reads rows first to last, both included, through index() and the roles as a delegate would,
    // and not from the model's records. When last is below first the result is empty.
    QList<Row> read(int first, int last) const
    {
        QList<Row> out;
        for (int i = first; i <= last; ++i) {
            const QModelIndex index = m_model->index(i, 0);
            out.append({index.data(role(*m_model, "id")).toString(), index.data(role(*m_model, "name")).toString()});
        }
        return out;
    }

    // Runs inside the signal, after the handler has updated `rows`, and compares the whole list.
    // In a replacement told as three removals, the model may show only the first one when the
    // first signal arrives.
    void step(const QString& event)
    {
        events.append(event);
        if (rows != read(0, m_model->rowCount() - 1))
            fail(QStringLiteral("after %1 the view's rows differ from the model's").arg(event));
    }

    // Keeps the first message only, since once the rows differ, later comparisons tend to fail as
    // a consequence.
    void fail(const QString& what)
    {
        if (failure.isEmpty())
            failure = what;
    }

    // Not owned. The tests declare the model before the mirror, so the model outlives it, and the
    // connections end with the mirror because it is their context object.
    QAbstractItemModel* m_model;
    bool m_rewrites = false;
    // Filled just before a layout change and used just after it; position i matches rows[i] only
    // between those two signals.
    QList<QPersistentModelIndex> m_held;
};

// The expected rows, taken straight from the records without going through a model, so that they
// can judge what the mirror collected.
QList<ViewMirror::Row> mirrorRows(const QList<PbxQueue>& records)
{
    QList<ViewMirror::Row> out;
    for (const PbxQueue& q : records)
        out.append({q.id, q.name});
    return out;
}

// Works through the generic model interface, so the same helper reads the list model and the
// filter proxy, in the order a view would show the rows.
QStringList ids(const QAbstractItemModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.index(i, 0).data(role(model, "id")).toString());
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it from the slot of the same name ending in
// _data, one run per row. replaceAndCompare is not a slot, so it runs only when replace() and
// rewrite() call it, with the two ways of telling a large change.
class TestRecordListModel : public QObject {
    Q_OBJECT

    // `before` replaced by `after`: what a view hears, and that it ends with the model's rows.
    void replaceAndCompare(const QByteArray& key, const QString& before, const QString& after, const QString& events,
                           RecordListModel::LargeChange largeChange)
    {
        RecordListModelOf<PbxQueue> model(key);
        model.setLargeChange(largeChange);
        // Attached while the model is still empty, so the first fill is checked as well. In this
        // mode a breach of the item model contract fails the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(queues(before));
        // The mirror and the spy come after the first fill, so what they record belongs to the
        // second setRecords alone. Only a rewriting model may put another key into a row by a data
        // change.
        ViewMirror view(&model, largeChange == RecordListModel::LargeChange::Rewrite);
        QSignalSpy counted(&model, &RecordListModel::countChanged);

        model.setRecords(queues(after));

        // On failure these macros return from this helper and not from the slot that called it, so
        // a caller must not do further work that relies on success.
        QVERIFY2(view.failure.isEmpty(), qPrintable(view.failure));
        // An empty `events` text splits into an empty list, which means that not one signal may be
        // sent.
        QCOMPARE(view.events, events.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        QCOMPARE(view.rows, mirrorRows(queues(after)));
        QCOMPARE(model.records(), queues(after));
        QCOMPARE(model.count(), queues(after).size());
        // At most one countChanged for the whole replacement: growing from 2 to 5 rows in three
        // places gives one. With 16 removals and then 16 insertions the row count dips and
        // recovers, and none is expected.
        QCOMPARE(counted.count(), queues(before).size() == queues(after).size() ? 0 : 1);
        // Each key finds the first row that took it.
        if (!key.isEmpty()) {
            // Later rows with a repeated key are skipped, because rowOf gives the first. For "c
            // c=C2 a", row 2 is checked as a, row 1 is passed over since c stands above it, and
            // row 0 is checked as c.
            for (qsizetype row = model.count() - 1; row >= 0; --row) {
                const QString id = model.records().at(row).id;
                if (row == 0 || !ids(model).mid(0, row).contains(id))
                    QCOMPARE(model.rowOf(id), row);
            }
        }
    }

private Q_SLOTS:
    void rolesAreTheRecordsProperties()
    {
        // The empty key means that rows are not matched by a property, so rowOf is not used here.
        RecordListModelOf<SlaBreachItem> model("");
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const SlaBreachItem breach{.caller = QStringLiteral("+14155550100"), .queue = QStringLiteral("Sales"),
                                   .waitSec = 95, .severity = QStringLiteral("critical")};
        model.setRecords({breach});

        QList<QByteArray> names = model.roleNames().values();
        // Role names come from a hash, which has no fixed order, so they are sorted before the
        // comparison. Besides the four fields there is a "record" role that hands over the whole
        // record.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QList<QByteArray>{"caller", "queue", "record", "severity", "waitSec"}));
        const QModelIndex row = model.index(0, 0);
        QCOMPARE(row.data(role(model, "caller")), QVariant(breach.caller));
        QCOMPARE(row.data(role(model, "waitSec")), QVariant(qint64(95)));
        QCOMPARE(row.data(role(model, "record")).value<SlaBreachItem>(), breach);
        // Data is served by named roles only, so the display role gives nothing. get() likewise
        // answers a row past the end, or a negative one, with an invalid value.
        QVERIFY(!row.data(Qt::DisplayRole).isValid());
        QCOMPARE(model.get(0).value<SlaBreachItem>(), breach);
        QVERIFY(!model.get(1).isValid());
        QVERIFY(!model.get(-1).isValid());
    }

    void replace_data()
    {
        // The column names and types must match the QFETCH lines of replace(). An empty key asks
        // for a model without a key.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("events");

        QTest::newRow("fill from empty") << QByteArray("id") << "" << "a b" << "insert";
        QTest::newRow("grow at the end") << QByteArray("id") << "a b" << "a b c d" << "insert";
        QTest::newRow("grow at the top") << QByteArray("id") << "c d" << "a b c d" << "insert";
        // One signal can cover only adjacent rows, so a, c and e, each in a gap of its own, take
        // three insertions.
        QTest::newRow("grow in three places") << QByteArray("id") << "b d" << "a b c d e" << "insert insert insert";
        QTest::newRow("shrink in the middle") << QByteArray("id") << "a b c d" << "a d" << "remove";
        QTest::newRow("shrink in three places") << QByteArray("id") << "a b c d e" << "b d" << "remove remove remove";
        // Moving d alone is enough; shifting a, b and c down one by one would end in the same
        // order with three signals.
        QTest::newRow("one row to the top") << QByteArray("id") << "a b c d" << "d a b c" << "move";
        QTest::newRow("one row to the end") << QByteArray("id") << "a b c d" << "b c d a" << "move";
        QTest::newRow("two rows swap") << QByteArray("id") << "a b c d" << "a c b d" << "move";
        // In a reversed list no two rows keep their relative order, so one row can stay and the
        // other 19 each move.
        QTest::newRow("reverse a few") << QByteArray("id") << numbered(20, false) << numbered(20, true)
                                       << QStringList(19, QStringLiteral("move")).join(QLatin1Char(' '));
        // Would take 199 single moves, so one layout change is expected instead. It carries
        // persistent indexes along, which a reset would not.
        QTest::newRow("reverse many") << QByteArray("id") << numbered(200, false) << numbered(200, true) << "layout";
        QTest::newRow("change one row") << QByteArray("id") << "a=A b=B c=C" << "a=A b=X c=C" << "change";
        QTest::newRow("change two rows apart") << QByteArray("id") << "a=A b=B c=C" << "a=X b=B c=Y" << "change change";
        QTest::newRow("change two adjacent rows") << QByteArray("id") << "a=A b=B c=C d=D" << "a=A b=X c=Y d=D" << "change";
        // The changed run reaches the end of the list, so it has to be told even though no
        // unchanged row follows to close it.
        QTest::newRow("change the last two rows") << QByteArray("id") << "a=A b=B c=C" << "a=A b=X c=Y" << "change";
        QTest::newRow("unchanged") << QByteArray("id") << "a=A b=B" << "a=A b=B" << "";
        // Traced: a goes, then c, leaving "b d"; d moves above b; x is inserted between them;
        // last, b changes its name to Y. The changed row is named by its final position because
        // the change comes last.
        QTest::newRow("remove, move, insert and change") << QByteArray("id") << "a=A b=B c=C d=D" << "d=D x=X b=Y"
                                                         << "remove remove move insert change";
        // A layout change says nothing about values, so the new name of r050 follows as its own
        // data change.
        QTest::newRow("many moves with changes") << QByteArray("id") << numbered(100, false)
                                                 << numbered(100, true).replace(QStringLiteral("r050"), QStringLiteral("r050=new"))
                                                 << "layout change";
        QTest::newRow("disjoint rows") << QByteArray("id") << "a b" << "c d" << "reset";
        QTest::newRow("clear") << QByteArray("id") << "a b c" << "" << "remove";
        // Most rows coming and going in more places than a view should take one by one: one
        // reset. A refresh in which most rows stay, or a change in few places, stays exact.
        const auto everyOther = [](int i) { return i % 2 == 0; };
        // The even rows are replaced, which gives 16 separate removals and 16 separate insertions.
        // This is the largest such case still told exactly; the next one, with 17 of each, becomes
        // a reset.
        QTest::newRow("half new in 16 places") << QByteArray("id") << numbered(32, false) << replaced(32, everyOther)
                                               << separately(16, 16);
        QTest::newRow("half new in 17 places") << QByteArray("id") << numbered(34, false) << replaced(34, everyOther)
                                               << "reset";
        QTest::newRow("a third new in 20 places") << QByteArray("id") << numbered(60, false)
                                                  << replaced(60, [](int i) { return i % 3 == 0; }) << "reset";
        // More places than the two cases above, yet exact, because 75 of the 100 rows stay. The
        // number of places alone does not decide; the share of rows that stay counts too.
        QTest::newRow("a quarter new in 25 places") << QByteArray("id") << numbered(100, false)
                                                    << replaced(100, [](int i) { return i % 4 == 0; }) << separately(25, 25);
        // The opposite case: 60 of 100 rows are replaced, but they are one block at the top, so
        // two signals tell it.
        QTest::newRow("most new in one place") << QByteArray("id") << numbered(100, false)
                                               << replaced(100, [](int i) { return i < 60; }) << "remove insert";
        // The pattern cuts out the new rows with the space after them, leaving "r001 r003 ...
        // r079": 40 rows stay and 40 go, none of them adjacent.
        QTest::newRow("half removed in 40 places") << QByteArray("id") << numbered(80, false)
                                                   << replaced(80, everyOther).remove(QRegularExpression(QStringLiteral("n\\d+ ?")))
                                                   << "reset";
        // The old c matches the first c only. So b is removed, c moves above a, and the second c
        // is inserted between them as a new row.
        QTest::newRow("a key repeats") << QByteArray("id") << "a b c" << "c c=C2 a" << "remove move insert";
        // Without a key, rows that stay equal at the top and bottom still match.
        QTest::newRow("no key: append") << QByteArray() << "a b" << "a b c" << "insert";
        // With no key, the changed row cannot be recognised as the same one. It is taken out and
        // put back in, where the keyed model reports a data change.
        QTest::newRow("no key: change one row") << QByteArray() << "a=A b=B c=C" << "a=A b=X c=C" << "remove insert";
        // Only a and d match, from the two ends. The middle is replaced as a block, so two rows
        // are removed by one signal and two inserted by another.
        QTest::newRow("no key: two rows swap") << QByteArray() << "a b c d" << "a c b d" << "remove insert";
        QTest::newRow("no key: disjoint rows") << QByteArray() << "a b" << "c d" << "reset";
        QTest::newRow("no key: fill from empty") << QByteArray() << "" << "a b" << "insert";
        QTest::newRow("no key: clear") << QByteArray() << "a b" << "" << "remove";
    }

    void replace()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, events);
        replaceAndCompare(key, before, after, events, RecordListModel::LargeChange::Reset);
    }

    // A model that rewrites large changes tells them as one data change over the rows both
    // lists have and the rest added or removed at the end, so a view keeps its delegates;
    // what it tells exactly stays exact.
    void rewrite_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("events");

        const auto everyOther = [](int i) { return i % 2 == 0; };
        QTest::newRow("disjoint rows") << QByteArray("id") << "a b" << "c d" << "change";
        // The data change covers as many rows as the shorter list has, here rows 0 and 1, and e is
        // then inserted at row 2. During the change the model must still show two rows.
        QTest::newRow("disjoint rows, more") << QByteArray("id") << "a b" << "c d e" << "change insert";
        // Surplus rows leave first: three rows become one by removing two at the end, and then the
        // remaining row is rewritten from a to d.
        QTest::newRow("disjoint rows, fewer") << QByteArray("id") << "a b c" << "d" << "remove change";
        QTest::newRow("half new in 17 places") << QByteArray("id") << numbered(34, false) << replaced(34, everyOther)
                                               << "change";
        QTest::newRow("half removed in 40 places")
            << QByteArray("id") << numbered(80, false)
            << replaced(80, everyOther).remove(QRegularExpression(QStringLiteral("n\\d+ ?"))) << "remove change";
        QTest::newRow("no key: disjoint rows") << QByteArray() << "a b" << "c d e" << "change insert";
        // The limit is the same as for the resetting model: at 16 places both tell the change row
        // by row.
        QTest::newRow("half new in 16 places, exact") << QByteArray("id") << numbered(32, false)
                                                      << replaced(32, everyOther) << separately(16, 16);
        QTest::newRow("grow in three places, exact") << QByteArray("id") << "b d" << "a b c d e"
                                                     << "insert insert insert";
        QTest::newRow("change one row, exact") << QByteArray("id") << "a=A b=B c=C" << "a=A b=X c=C" << "change";
        // One list is empty, so there are no common rows to rewrite and only the insertion is
        // left; clearing is the same the other way round.
        QTest::newRow("fill from empty") << QByteArray("id") << "" << "a b" << "insert";
        QTest::newRow("clear") << QByteArray("id") << "a b c" << "" << "remove";
    }
    void rewrite()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, events);
        replaceAndCompare(key, before, after, events, RecordListModel::LargeChange::Rewrite);
    }

    // Row edits, as a chat's messages take them: each step tells just its rows, the keys
    // keep finding their rows as others go in front, and a later replacement of the whole
    // list still compares against what the edits left.
    void rowEdits_data()
    {
        QTest::addColumn<QString>("start");
        // "+x=X": append; "<x y": prepend; "~b=B2": replace the row keyed b.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("events");

        QTest::newRow("append to empty") << "" << "+a" << "a" << "insert";
        QTest::newRow("append") << "a b" << "+c +d" << "a b c d" << "insert insert";
        QTest::newRow("prepend") << "c d" << "<a,b" << "a b c d" << "insert";
        QTest::newRow("replace") << "a=A b=B c=C" << "~b=X" << "a=A b=X c=C" << "change";
        // After the prepend d stands at row 3 and a at row 0. Both replacements find their row by
        // key, so an index that was not shifted by two would change the wrong one.
        QTest::newRow("replace after a prepend") << "c=C d=D" << "<a,b ~d=X ~a=Y" << "a=Y b c=C d=X" << "insert change change";
        QTest::newRow("replace after an append") << "a=A" << "+b=B ~b=X ~a=Y" << "a=Y b=X" << "insert change change";
        // The list becomes "b a b", and the key must now find row 0. In the append case below, the
        // key a must go on finding row 0 and not the new row at the end.
        QTest::newRow("a prepended key wins its first row") << "a=A b=B" << "<b=C ~b=X" << "b=X a=A b=B" << "insert change";
        QTest::newRow("an appended key keeps its first row") << "a=A b=B" << "+a=C ~a=X" << "a=X b=B a=C" << "insert change";
    }
    void rowEdits()
    {
        QFETCH(QString, start);
        QFETCH(QString, steps);
        QFETCH(QString, after);
        QFETCH(QString, events);

        RecordListModelOf<PbxQueue> model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(queues(start));
        ViewMirror view(&model);
        const QString none = QStringLiteral("none");
        // The lookup comes first so that the edits have to keep an existing table right. Built
        // only after them, the table would come from the final list and could not show a missed
        // update.
        QCOMPARE(model.rowOf(none), -1); // the table is made before the edits
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            // The first character is the kind of step. Commas stand for spaces, which already
            // divide the steps, so "<a,b" becomes "a b" and gives two queues to prepend.
            const QList<PbxQueue> records = queues(step.mid(1).replace(QLatin1Char(','), QLatin1Char(' ')));
            if (step.startsWith(QLatin1Char('+'))) {
                model.append(records.first());
            } else if (step.startsWith(QLatin1Char('<'))) {
                model.prepend(records);
            } else {
                // The row is looked up at the time of the step and not counted beforehand, so this
                // also checks the table left by the steps before it.
                const qsizetype row = model.rowOf(records.first().id);
                QVERIFY(row >= 0);
                model.replace(row, records.first());
            }
        }
        QVERIFY2(view.failure.isEmpty(), qPrintable(view.failure));
        QCOMPARE(view.events, events.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        QCOMPARE(model.records(), queues(after));
        QCOMPARE(view.rows, mirrorRows(queues(after)));
        // Each key finds its first row.
        for (const PbxQueue& q : model.records()) {
            qsizetype first = 0;
            // A plain scan from the top gives the row rowOf must agree with. It ends because q is
            // itself in the list, and both rows of a repeated key lead to the same first row.
            while (model.records().at(first).id != q.id)
                ++first;
            QCOMPARE(model.rowOf(q.id), first);
        }
        QCOMPARE(model.rowOf(none), -1);

        // A whole new list after the edits tells only what differs from them.
        QList<PbxQueue> trimmed = model.records();
        trimmed.removeLast();
        // A second mirror starts from the edited rows with no events, so just the trimming is
        // counted. Had the edits left stale data to compare against, more than one removal would
        // be told.
        ViewMirror again(&model);
        model.setRecords(trimmed);
        QVERIFY2(again.failure.isEmpty(), qPrintable(again.failure));
        QCOMPARE(again.events, QStringList{"remove"});
        QCOMPARE(again.rows, mirrorRows(trimmed));
    }

    // Records appended one by one outgrow the list's room many times, and a copy held
    // elsewhere makes the next edit copy it: the rows follow the records wherever they go.
    void rowEditsFollowTheRecords()
    {
        RecordListModelOf<PbxQueue> model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ViewMirror view(&model);
        QList<PbxQueue> expected;
        for (int i = 0; i < 300; ++i) {
            // `expected` is a separate list that takes the same edits by hand, so the model is
            // compared with something it does not share.
            expected.append(queue(QStringLiteral("q%1").arg(i), QStringLiteral("Queue %1").arg(i)));
            model.append(expected.last());
        }
        const QList<PbxQueue> held = model.records(); // shares the records
        // `held` still refers to the same data, so this edit has to give the model a copy of its
        // own. The check on held further down shows that the old name survived there.
        model.replace(model.rowOf(QStringLiteral("q7")), queue(QStringLiteral("q7"), QStringLiteral("Seven")));
        expected[7].name = QStringLiteral("Seven");
        const QList<PbxQueue> older = queues(numbered(40, false));
        model.prepend(older);
        expected = older + expected;
        QVERIFY2(view.failure.isEmpty(), qPrintable(view.failure));
        QCOMPARE(view.rows, mirrorRows(expected));
        QCOMPARE(held.at(7).name, QStringLiteral("Queue 7"));
        // q7 was at row 7, and 40 rows were put in front of it: 7 + 40 = 47.
        QCOMPARE(model.rowOf(QStringLiteral("q7")), 47);
        QCOMPARE(model.rowOf(QStringLiteral("r000")), 0);
        QCOMPARE(model.get(47).value<PbxQueue>().name, QStringLiteral("Seven"));
    }

    // A sort proxy over the model keeps its own persistent rows through many moves.
    void manyMovesKeepPersistentRows()
    {
        RecordListModelOf<PbxQueue> model;
        model.setRecords(queues(numbered(100, false)));
        const QPersistentModelIndex r010(model.index(10, 0));
        const QPersistentModelIndex r099(model.index(99, 0));
        model.setRecords(queues(numbered(100, true)));
        // Reversing 100 rows takes row i to 99 - i, so 10 becomes 89 and 99 becomes 0. The indexes
        // were made before the replacement and must follow their records, not their old positions.
        QCOMPARE(r010.row(), 89);
        QCOMPARE(r099.row(), 0);
        QCOMPARE(r099.data(role(model, "id")).toString(), QStringLiteral("r099"));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("expected");

        const QStringList all{"q1", "q2", "q3"};
        QTest::newRow("no text") << "" << QStringList{"name"} << all;
        // Text of spaces only is trimmed to nothing and so filters nothing out, just like no text.
        QTest::newRow("blank text") << "   " << QStringList{"name"} << all;
        // The match may lie anywhere in the value: "sale" is found in "Sales" and also inside
        // "Wholesale".
        QTest::newRow("trimmed, any case") << "  SALE " << QStringList{"name"} << QStringList{"q1", "q3"};
        QTest::newRow("second role") << "70" << QStringList{"name", "queueExtension"} << QStringList{"q3"};
        QTest::newRow("list role") << "carol" << QStringList{"agents"} << QStringList{"q2"};
        // The number 45 is searched as text. A list role such as agents passes when one of its
        // entries contains the text, as Carol does above.
        QTest::newRow("number role") << "45" << QStringList{"maxWaitSec"} << QStringList{"q2"};
        // 600 is the extension of q1, but only names are searched, so no row passes. With no roles
        // named at all, the next case lets every row through instead.
        QTest::newRow("role not searched") << "600" << QStringList{"name"} << QStringList{};
        QTest::newRow("no roles") << "sales" << QStringList{} << all;
        QTest::newRow("no match") << "zzz" << QStringList{"name", "agents"} << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, roles);
        QFETCH(QStringList, expected);

        RecordListModelOf<PbxQueue> source;
        PbxQueue support = queue("q2", "Support", "601", {"Carol"});
        support.maxWaitSec = 45;
        source.setRecords({queue("q1", "Sales", "600", {"Alice", "Bob"}), support, queue("q3", "Wholesale", "700")});
        // Set before the source, as QML may.
        RecordFilterModel proxy;
        proxy.setFilterRoleNames(roles);
        proxy.setFilterText(text);
        proxy.setSourceModel(&source);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(ids(proxy), expected);
    }

    void filterFollowsTheSource()
    {
        RecordListModelOf<PbxQueue> source;
        source.setRecords(queues("q1=Sales q2=Support q3=Wholesale q5=Billing"));
        RecordFilterModel proxy;
        proxy.setSourceModel(&source);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setFilterRoleNames({"name"});
        proxy.setFilterText(QStringLiteral("sale"));
        QCOMPARE(ids(proxy), (QStringList{"q1", "q3"}));

        // q1 stops matching, q2 starts, q3 leaves, q4 arrives matching, q5 moves without matching.
        source.setRecords(queues("q5=Billing q4=Sales-East q2=Presales q1=Accounts"));
        // Both matches are new or renamed rows, in the order the source now has them. The proxy
        // has to test a row again when its data changes, not only when it arrives.
        QCOMPARE(ids(proxy), (QStringList{"q4", "q2"}));

        proxy.setFilterText(QStringLiteral("ACC"));
        QCOMPARE(ids(proxy), (QStringList{"q1"}));
        source.setRecords({});
        QCOMPARE(proxy.rowCount(), 0);
    }

    void sortByRole()
    {
        RecordListModelOf<PbxQueue> source;
        source.setRecords(queues("q1=beta q2=Alpha q3=gamma"));
        RecordFilterModel proxy;
        proxy.setSourceModel(&source);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);

        proxy.setSortRoleName(QStringLiteral("name"));
        QCOMPARE(ids(proxy), (QStringList{"q2", "q1", "q3"}));
        source.setRecords(queues("q4=Delta q1=beta q2=Alpha q3=gamma"));
        // Delta sorts between beta and gamma, so case is ignored; by character code it would come
        // before beta.
        QCOMPARE(ids(proxy), (QStringList{"q2", "q1", "q4", "q3"}));
        // Only the name of q1 and no key changes here, yet its row has to go from second to last
        // in the proxy.
        source.setRecords(queues("q4=Delta q1=zeta q2=Alpha q3=gamma"));
        QCOMPARE(ids(proxy), (QStringList{"q2", "q4", "q3", "q1"}));

        // An empty role name turns sorting off and brings back the order of the source, where q4
        // is first.
        proxy.setSortRoleName(QString());
        QCOMPARE(ids(proxy), (QStringList{"q4", "q1", "q2", "q3"}));
    }

    // A role name the records lack is a mistake in the screen: it says so rather than
    // quietly matching nothing.
    void unknownRoleWarns()
    {
        RecordListModelOf<PbxQueue> source;
        source.setRecords(queues("q1=Sales"));
        RecordFilterModel proxy;
        proxy.setSourceModel(&source);
        // Must be announced before the call that warns. If the message does not come, the test
        // fails, so this both silences and requires it; the sort role below needs an announcement
        // of its own.
        QTest::ignoreMessage(QtWarningMsg, "RecordFilterModel: the source has no role nmae");
        proxy.setFilterRoleNames({"nmae"});
        QTest::ignoreMessage(QtWarningMsg, "RecordFilterModel: the source has no role nmae");
        proxy.setSortRoleName(QStringLiteral("nmae"));
    }
};

QUORVEX_TEST_MAIN(TestRecordListModel)
#include "tst_record_list_model.moc"
