// The rules of the administration form kit, on tables and without a window: the
// destinations offered per kind and company (over the real controller's lists, loaded from
// the fake service), a stored target matched onto them, the dropdown items that keep an
// unknown value, the extension picker's selection, number allocation and the number checks.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_harness.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// "label=value" per choice, as the tables write them.
QStringList written(const QList<DestinationChoice>& choices)
{
    QStringList out;
    for (const DestinationChoice& c : choices)
        out << c.label + QLatin1Char('=') + c.value;
    return out;
}

// Makes each label differ from its value: "601" becomes the label "label of 601" with the value
// "601". A function under test that returned or listed the label where the value belongs would
// give a text no table expects.
QList<DestinationChoice> choices(const QStringList& values)
{
    QList<DestinationChoice> out;
    for (const QString& v : values)
        out.append({QStringLiteral("label of ") + v, v});
    return out;
}

// Writes the value first and the label second, the reverse of written() above, so an expected item
// reads "601=New name". An entry without one of the two keys would show as an empty side of the
// equals sign, since a missing key gives an empty text.
QStringList itemsWritten(const QVariantList& items)
{
    QStringList out;
    for (const QVariant& v : items) {
        const QVariantMap m = v.toMap();
        out << m.value(QStringLiteral("value")).toString() + QLatin1Char('=') + m.value(QStringLiteral("label")).toString();
    }
    return out;
}

} // namespace

// All slots share one signed-in controller. destinationChoices, peopleInScope and the first check
// of defaultTenant read the lists that initTestCase loads into it, so no test may sign it out or
// change those lists. The other tests hand plain tables to static functions and need no
// controller.
class TestPbxFormFields : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // A pointer because the harness is built from f, which first has to be set up in initTestCase.
    std::unique_ptr<PbxHarness> h;

private Q_SLOTS:
    // Qt Test runs this once before all the tests. The order matters: the fake service has to be
    // answering before the sign-in, because the lists are read as a result of it.
    void initTestCase()
    {
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
        h->serve();
        Json user = sampleUser(QStringLiteral("admin@northwind.test"), QStringLiteral("super_admin"));
        // The user's own company, which defaultTenant() expects back in its first check.
        user["tenant_id"] = "tnt_1";
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, user);
        f.settleRefreshReads();
        // A failed check here stops the whole run, so no later table is compared with lists that
        // did not load. The six are the five in northwindPeople below and 2001 of the other
        // company.
        QCOMPARE(f.controller->admin()->extensions().size(), 6);
        // The companies may arrive after the other reads have settled, so this check repeats while
        // events are processed, until the count is right or the time runs out.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
    }
    // Undoes the set-up in reverse: the harness was made from the fixture and goes first.
    void cleanupTestCase()
    {
        h.reset();
        f.tearDown();
    }

    // Each row names a kind of destination, a company and whether menus are given by id. The
    // expected texts are compared in order, so the tables fix the order of the offered choices as
    // well as their content.
    void destinationChoices_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("menusById");
        QTest::addColumn<QStringList>("expected");
        const QString dot = QStringLiteral(" \u00B7 ");
        // In loaded order, not sorted: 601 stands after 1003 and before 1500. The shared fax 1500
        // belongs to no company, which is why it is also in the list expected for tnt_2 below.
        const QStringList northwindPeople{QStringLiteral("1001") + dot + QStringLiteral("Avery Admin=1001"),
                                          QStringLiteral("1002") + dot + QStringLiteral("Sam Agent=1002"),
                                          QStringLiteral("1003") + dot + QStringLiteral("Operatory=1003"),
                                          QStringLiteral("601") + dot + QStringLiteral("Lobby Phone=601"),
                                          QStringLiteral("1500") + dot + QStringLiteral("Shared Fax=1500")};
        // An empty company means no filter, so 2001 of the second company follows the five.
        QTest::newRow("extensions of every company without a filter")
            << "extension" << "" << false
            << (northwindPeople + QStringList{QStringLiteral("2001") + dot + QStringLiteral("Maya Lindqvist=2001")});
        QTest::newRow("a company's extensions and those of none") << "extension" << "tnt_1" << false << northwindPeople;
        QTest::newRow("voicemail boxes are the extensions") << "voicemail" << "tnt_1" << false << northwindPeople;
        QTest::newRow("the other company's extensions")
            << "extension" << "tnt_2" << false
            << QStringList{QStringLiteral("1500") + dot + QStringLiteral("Shared Fax=1500"),
                           QStringLiteral("2001") + dot + QStringLiteral("Maya Lindqvist=2001")};
        // Number 601 is a queue here and the lobby phone among the extensions above. Only the kind
        // decides which list is read, so the same number may stand for two different targets.
        QTest::newRow("queues by number")
            << "queue" << "tnt_1" << false
            << QStringList{QStringLiteral("500") + dot + QStringLiteral("Front Desk=500"),
                           QStringLiteral("601") + dot + QStringLiteral("Appointments=601")};
        QTest::newRow("ring groups by number")
            << "ring_group" << "tnt_2" << false << QStringList{QStringLiteral("650") + dot + QStringLiteral("Riverside Ring=650")};
        // This row and the next ask for the same two menus. The flag changes only the value that
        // is stored, "After Hours" for routing and "ivr_after" for a menu key; the label the user
        // sees stays the name.
        QTest::newRow("menus by name for routing")
            << "ivr" << "tnt_1" << false << QStringList{QStringLiteral("Main Menu=Main Menu"), QStringLiteral("After Hours=After Hours")};
        QTest::newRow("menus by id for menu keys")
            << "ivr" << "tnt_1" << true << QStringList{QStringLiteral("Main Menu=ivr_main"), QStringLiteral("After Hours=ivr_after")};
        // Asked for tnt_2, the same Clinic Hours must come back, as this kind is not filtered.
        QTest::newRow("opening hours ignore the company")
            << "time_condition" << "tnt_2" << false << QStringList{QStringLiteral("Clinic Hours=Clinic Hours")};
        // From here on the kinds have no list to choose from. The result has to be empty rather
        // than a fallback to the extensions.
        QTest::newRow("an outside number offers nothing") << "transfer" << "" << false << QStringList{};
        QTest::newRow("hanging up offers nothing") << "hangup" << "" << false << QStringList{};
        QTest::newRow("an AI agent is typed") << "ai_agent" << "" << false << QStringList{};
        QTest::newRow("an unknown kind") << "fax" << "" << false << QStringList{};
    }
    void destinationChoices()
    {
        QFETCH(QString, type);
        QFETCH(QString, tenant);
        QFETCH(bool, menusById);
        QFETCH(QStringList, expected);
        QCOMPARE(written(PbxFormFields::destinationChoices(*f.controller->admin(), type, tenant, menusById)), expected);
    }

    // The rules by which a stored text finds its choice: blanks around it are dropped, an exact
    // value is preferred, then a leading number or a name in other letter case may stand for a
    // choice. What matches nothing is handed back, so a target is never lost.
    void matchChoice_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // Trimmed, the text is "601 Sales". No value equals it, but its leading number 601 is one
        // of the values, so that value is the answer.
        QTest::newRow("an older label with blanks around") << QStringList{"600", "601"} << "  601 Sales " << "601";
        QTest::newRow("a name in other letter case") << QStringList{"Front Desk", "Sales Desk"} << "sales desk" << "Sales Desk";
        QTest::newRow("empty") << QStringList{"601"} << "" << "";
        // Blanks alone count as nothing stored and give an empty text, not the blanks.
        QTest::newRow("blank") << QStringList{"601"} << "   " << "";
        QTest::newRow("unknown comes back") << QStringList{"601"} << "999" << "999";
        QTest::newRow("unknown comes back trimmed") << QStringList{"601"} << " Old Queue " << "Old Queue";
        // Taking the first choice that fits in any way would return "601" here, because the
        // leading number fits it. The exact comparison therefore has to go through all choices
        // before the looser one starts.
        QTest::newRow("an exact value anywhere wins over a leading number earlier")
            << QStringList{"601", "601 Sales"} << "601 Sales" << "601 Sales";
        // One digit is too little to be read as an extension number, so "6 Sales" is treated as a
        // name and comes back whole although "6" is offered.
        QTest::newRow("the leading number needs two digits") << QStringList{"6"} << "6 Sales" << "6 Sales";
        // The whole run of digits has to equal the value. Otherwise 601 would be turned into the
        // different number 60.
        QTest::newRow("and a word boundary after it") << QStringList{"60"} << "601" << "601";
        // Both values equal "SALES" when letter case is ignored; the earlier one is taken.
        QTest::newRow("first of equal choices") << QStringList{"Sales", "sales"} << "SALES" << "Sales";
    }
    void matchChoice()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(PbxFormFields::matchChoice(choices(values), stored), expected);
    }

    // The items of a dropdown and of a destination field keep what the app does not know.
    void itemsKeepUnknownValues_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a known value adds nothing")
            << "sequential" << QStringList{"simultaneous=Ring all", "sequential=One by one"};
        // Only the label is made readable: the hyphen and the underscore become blanks and a note
        // is added. The value stays "round-robin_x", so saving the form writes back what was
        // stored.
        QTest::newRow("an unknown value is added last, readable")
            << "round-robin_x"
            << QStringList{"simultaneous=Ring all", "sequential=One by one", "round-robin_x=round robin x (set on the web)"};
        QTest::newRow("nothing picked adds nothing") << "" << QStringList{"simultaneous=Ring all", "sequential=One by one"};
    }
    void itemsKeepUnknownValues()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, expected);
        // The pairs are shown in the order written here. A map sorted by key would put
        // "sequential" before "simultaneous" and fail the table.
        const PbxFormFields::ItemMap strategies{{QStringLiteral("simultaneous"), QStringLiteral("Ring all")},
                                                {QStringLiteral("sequential"), QStringLiteral("One by one")}};
        QCOMPARE(itemsWritten(PbxFormFields::_items(strategies, current)), expected);
    }

    // Each row also fixes which line of the dropdown is selected, as destinationItems() works that
    // out from the expected texts.
    void destinationItems_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no choices, nothing stored: nothing to choose") << QStringList{} << "" << QStringList{};
        // A target without a choice has no name to show, so it serves as its own label.
        QTest::newRow("no choices, a stored target: it alone") << QStringList{} << "700" << QStringList{"700=700"};
        QTest::newRow("a stored target among the choices")
            << QStringList{"500", "601"} << "601" << QStringList{"500=label of 500", "601=label of 601"};
        QTest::newRow("a stored target no choice holds comes last")
            << QStringList{"500"} << "Old Queue" << QStringList{"500=label of 500", "Old Queue=Old Queue"};
    }
    void destinationItems()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        // The choices pass through choiceList() first, which turns them into the list of variants
        // that destinationItems() takes.
        const QVariantList items = PbxFormFields::destinationItems(PbxFormFields::choiceList(choices(values)), value);
        QCOMPARE(itemsWritten(items), expected);
        // The row that should be selected, found in the expected texts: with "500=label of 500"
        // and "601=label of 601", the value 601 gives row 1. With nothing stored it stays -1,
        // which means no selection.
        int row = -1;
        // The equals sign is part of the comparison, so a value 60 would not be found in an item
        // that starts with 601.
        for (int i = 0; i < expected.size() && !value.isEmpty(); ++i)
            if (expected.at(i).startsWith(value + QLatin1Char('=')))
                row = i;
        QCOMPARE(PbxFormFields::indexOfValue(items, value), row);
    }

    // A later choice of the same value takes the label in place; the identity changes with
    // the value and the choices, so the dropdown is made again.
    void destinationItemsMergeAndIdentity()
    {
        // The third entry repeats the value of the first. The result keeps two items: 601 stays in
        // first place but takes the label "New name", and 500 follows.
        const QList<DestinationChoice> twice{{QStringLiteral("Old name"), QStringLiteral("601")},
                                             {QStringLiteral("Front"), QStringLiteral("500")},
                                             {QStringLiteral("New name"), QStringLiteral("601")}};
        const QVariantList items = PbxFormFields::destinationItems(PbxFormFields::choiceList(twice), QStringLiteral("601"));
        QCOMPARE(itemsWritten(items), (QStringList{"601=New name", "500=Front"}));
        // The identity joins the field's label, the stored value and the values of the items in
        // their order. Labels of items are not part of it, so "New name" does not occur in the
        // expected text.
        QCOMPARE(PbxFormFields::destinationIdentity(QStringLiteral("Which one"), QStringLiteral("601"), items),
                 QStringLiteral("Which one|601|601,500"));
    }

    // A chip is written as number, text and on or off. The chips and the order line are separate
    // results: chips follow the list of extensions, the order line follows the picks.
    void picker_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("orderLine");
        // With no extensions loaded the stored pick still gets a chip, marked on and with its
        // number as text, so that it can be seen and removed. A single pick has no order to tell,
        // so the line is empty.
        QTest::newRow("no extensions, a stored pick") << QStringList{} << QStringList{"101"} << QStringList{"101:101:on"} << "";
        QTest::newRow("no extensions, nothing picked") << QStringList{} << QStringList{} << QStringList{} << "";
        // Picked as 102, then 101. The chips still stand in extension order, 101 before 102, and
        // only the order line shows 102 first.
        QTest::newRow("picked in order")
            << QStringList{"101", "102", "103"} << QStringList{"102", "101"}
            << QStringList{"101:101 Ext 101:on", "102:102 Ext 102:on", "103:103 Ext 103:off"}
            << QString::fromUtf8("Order: 102 \u2192 101");
        // Number 999 has no extension and so no name; its text is the bare number. It also counts
        // in the order line like any other pick.
        QTest::newRow("a pick that is no extension comes last")
            << QStringList{"101"} << QStringList{"101", "999"}
            << QStringList{"101:101 Ext 101:on", "999:999:on"} << QString::fromUtf8("Order: 101 \u2192 999");
    }
    void picker()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, chips);
        QFETCH(QString, orderLine);
        // The extensions are wrapped one by one in variants, the form in which pickerEntries()
        // takes its list.
        QVariantList list;
        for (const QString& number : extensions) {
            PbxExtension e;
            e.extensionNumber = number;
            e.callerIdName = QStringLiteral("Ext ") + number;
            list.append(QVariant::fromValue(e));
        }
        QStringList shown;
        for (const QVariant& v : PbxFormFields::pickerEntries(list, selected)) {
            const QVariantMap m = v.toMap();
            shown << m.value(QStringLiteral("number")).toString() + QLatin1Char(':') + m.value(QStringLiteral("text")).toString()
                    + (m.value(QStringLiteral("marked")).toBool() ? QStringLiteral(":on") : QStringLiteral(":off"));
        }
        QCOMPARE(shown, chips);
        // The order line is made from the picks alone, without the extensions, so it shows numbers
        // and no names.
        QCOMPARE(PbxFormFields::pickerOrderLine(selected), orderLine);
    }

    // Each call returns the new selection, which has to be passed to the next call. The position
    // in the list is the order of the picks, so adding appends and removing must not disturb the
    // rest.
    void pickerToggled()
    {
        QStringList picked = PbxFormFields::pickerToggled({}, QStringLiteral("101"), true);
        picked = PbxFormFields::pickerToggled(picked, QStringLiteral("102"), true);
        picked = PbxFormFields::pickerToggled(picked, QStringLiteral("103"), true);
        QCOMPARE(picked, (QStringList{"101", "102", "103"}));
        // Taking out the first pick leaves 102 and 103 in their order.
        picked = PbxFormFields::pickerToggled(picked, QStringLiteral("101"), false);
        QCOMPARE(picked, (QStringList{"102", "103"}));
        // Marked again, it goes to the end of the order.
        picked = PbxFormFields::pickerToggled(picked, QStringLiteral("101"), true);
        QCOMPARE(picked, (QStringList{"102", "103", "101"}));
        // Down to one pick, the order line is empty again, as for a single stored pick in the
        // table above.
        picked = PbxFormFields::pickerToggled(QStringList{"101", "102"}, QStringLiteral("101"), false);
        QCOMPARE(picked, QStringList{"102"});
        QCOMPARE(PbxFormFields::pickerOrderLine(picked), QString());
    }

    // The result is the lowest number at or above the start that is not in use, returned as text.
    void nextFreeNumber_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("expected");
        // 600 and 601 are taken and 602 is not, so 602 is given. Counting on from the highest
        // number, 603, would give 604 and leave the gap.
        QTest::newRow("a gap") << QStringList{"600", "601", "603"} << qint64(600) << "602";
        QTest::newRow("none in use") << QStringList{} << qint64(700) << "700";
        QTest::newRow("after a full run") << QStringList{"500", "501", "502"} << qint64(500) << "503";
        QTest::newRow("numbers below the start do not count") << QStringList{"100", "101"} << qint64(600) << "600";
        // The search begins at 602. 602 and 603 are taken, so 604 is next; the free 601 lies below
        // the start and the 700 further up plays no part.
        QTest::newRow("ranges with gaps") << QStringList{"600", "602", "603", "700"} << qint64(602) << "604";
        // Neither text is read as a number. In particular " 600" with its blank does not occupy
        // 600.
        QTest::newRow("texts that are no numbers") << QStringList{"60a", " 600"} << qint64(600) << "600";
    }
    void nextFreeNumber()
    {
        QFETCH(QStringList, existing);
        QFETCH(qint64, start);
        QFETCH(QString, expected);
        QCOMPARE(PbxFormFields::_nextFreeNumber(existing, start), expected);
    }

    // A short number is two to ten ASCII digits and nothing else. The text is checked as it
    // stands, so spaces are not trimmed, unlike in wholeNumber() below.
    void isShortNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("two digits") << "60" << true;
        // Checked as a text, so the leading zero counts as a digit and is no reason to refuse it.
        QTest::newRow("ten digits with a leading zero") << "0123456789" << true;
        QTest::newRow("one digit") << "6" << false;
        QTest::newRow("eleven digits") << "01234567890" << false;
        QTest::newRow("a leading blank") << " 600" << false;
        QTest::newRow("a letter") << "60a" << false;
        QTest::newRow("a plus") << "+600" << false;
        // These are the Arabic-Indic digits for 600. Qt's QChar::isDigit() accepts them, so a
        // check built on it would let them through; the comparison has to be with 0 to 9.
        QTest::newRow("other digits than ASCII") << QString::fromUtf8("\u0666\u0660\u0660") << false;
        QTest::newRow("empty") << "" << false;
    }
    void isShortNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(PbxFormFields::_isShortNumber(text), expected);
    }

    // Counts and durations: digits only; what a number parser would take as NaN, infinity,
    // a negative or a fraction is refused.
    void wholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        // No valid result is negative, so -1 can stand for the empty optional without being
        // mistaken for a count.
        QTest::addColumn<qint64>("expected"); // -1: refused
        QTest::newRow("digits") << "25" << qint64(25);
        // Blanks around the digits are dropped before the check.
        QTest::newRow("blanks around") << " 30 " << qint64(30);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
        QTest::newRow("plus sign") << "+5" << qint64(-1);
        QTest::newRow("fraction") << "5.5" << qint64(-1);
        QTest::newRow("exponent") << "1e3" << qint64(-1);
        QTest::newRow("not a number") << "NaN" << qint64(-1);
        QTest::newRow("infinity") << "Infinity" << qint64(-1);
        QTest::newRow("unit after it") << "5s" << qint64(-1);
        // Only digits, but beyond 9223372036854775807, the largest value of the result type. It
        // has to be refused, not cut down or wrapped round.
        QTest::newRow("too long to be a count") << "9999999999999999999" << qint64(-1);
    }
    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(PbxFormFields::wholeNumber(text).value_or(-1), expected);
        // The same table serves the version with limits. Both limits belong to the range: 30 is
        // accepted, while 0 is read by wholeNumber() but refused here because it is below 1. The
        // -1 of a refused text fails the same condition.
        QCOMPARE(PbxFormFields::wholeNumberIn(text, 1, 30).has_value(), expected >= 1 && expected <= 30);
    }

    // What a field the Parts leave unchecked refuses: a number no count can be. A text that
    // is no number at all is not refused here (the field's default stands in).
    void readsAsBadCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bad");
        QTest::newRow("a count") << "20" << false;
        QTest::newRow("zero") << "0" << false;
        // Minus zero is not less than zero, so the sign alone does not make a text bad.
        QTest::newRow("minus zero") << "-0" << false;
        // A fraction is let through here although wholeNumber() refuses it; the two checks answer
        // different questions.
        QTest::newRow("a fraction") << "2.5" << false;
        QTest::newRow("a word") << "soon" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("negative") << "-5" << true;
        QTest::newRow("negative with blanks") << "  -5 " << true;
        QTest::newRow("a negative fraction") << "-0.5" << true;
        QTest::newRow("NaN") << "NaN" << true;
        QTest::newRow("nan, lower case") << "nan" << true;
        QTest::newRow("Infinity") << "Infinity" << true;
        QTest::newRow("minus infinity") << "-inf" << true;
        // The exponent is too large for a double, so this counts as infinite and is refused like
        // the word itself.
        QTest::newRow("too big for a number") << "1e999" << true;
        // The opposite case: the value is so small that it becomes zero, and zero is a possible
        // count.
        QTest::newRow("too small to matter") << "1e-999" << false;
    }
    void readsAsBadCount()
    {
        QFETCH(QString, text);
        QFETCH(bool, bad);
        QCOMPARE(PbxFormFields::readsAsBadCount(text), bad);
    }

    // The whole text has to be a finite number with a decimal point. The sign is not judged, so a
    // caller that needs a price of zero or more must check that itself. Where a text is refused,
    // the 0.0 in the last column only fills the place.
    void decimalNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("value");
        QTest::newRow("a price") << "0.0125" << true << 0.0125;
        QTest::newRow("blanks around") << " 5.00 " << true << 5.0;
        QTest::newRow("whole") << "7" << true << 7.0;
        QTest::newRow("a leading point") << ".5" << true << 0.5;
        QTest::newRow("negative is a number") << "-1.5" << true << -1.5;
        QTest::newRow("letters") << "0.01usd" << false << 0.0;
        // The comma is never taken as a decimal sign, whatever the language of the system.
        QTest::newRow("a comma") << "0,01" << false << 0.0;
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("Infinity") << "Infinity" << false << 0.0;
        QTest::newRow("too big") << "1e999" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void decimalNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(double, value);
        const std::optional<double> n = PbxFormFields::decimalNumber(text);
        QCOMPARE(n.has_value(), read);
        // The value may be read only when there is one; dereferencing an empty optional is
        // undefined.
        if (read)
            QCOMPARE(*n, value);
    }

    // A stored target as a form keeps it: mapped onto a choice when it stands for one,
    // else exactly as stored, blanks and all.
    void keptTarget_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("kept");
        QTest::newRow("an older label") << QStringList{"600", "601"} << " 601 Sales " << "601";
        QTest::newRow("a name in other letter case") << QStringList{"Main Menu"} << "main menu" << "Main Menu";
        // Here the difference from matchChoice() shows: that one would return the number trimmed,
        // while the form keeps the blanks so that saving an untouched record does not change it.
        QTest::newRow("unknown, as stored") << QStringList{"601"} << " +13125550199 " << " +13125550199 ";
        QTest::newRow("nothing to choose from") << QStringList{} << "ai-frontdesk" << "ai-frontdesk";
        // The exception to keeping the text as stored: blanks alone become an empty target.
        QTest::newRow("blank") << QStringList{"601"} << "  " << "";
    }
    void keptTarget()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, stored);
        QFETCH(QString, kept);
        // This local list hides the helper choices() inside the function. Its labels equal their
        // values.
        QList<DestinationChoice> choices;
        for (const QString& v : values)
            choices.append({v, v});
        QCOMPARE(PbxFormFields::keptTarget(choices, stored), kept);
    }

    // The people a form offers: the company's and those of none, or everyone.
    void peopleInScope()
    {
        // Reduces the offered people to their numbers. The order is kept, so the comparisons below
        // fix it too.
        const auto numbers = [this](const QString& scope) {
            QStringList out;
            for (const QVariant& v : PbxFormFields::peopleInScope(*f.controller->admin(), scope))
                out << v.value<PbxExtension>().extensionNumber;
            return out;
        };
        // An empty scope means everyone. 1500 is in all three lists because it belongs to no
        // company, while 2001 is left out for tnt_1.
        QCOMPARE(numbers(QString()), (QStringList{"1001", "1002", "1003", "601", "1500", "2001"}));
        QCOMPARE(numbers(QStringLiteral("tnt_1")), (QStringList{"1001", "1002", "1003", "601", "1500"}));
        QCOMPARE(numbers(QStringLiteral("tnt_2")), (QStringList{"1500", "2001"}));
    }

    // The company of a new record: the user's own; else the first company loaded; else "".
    void defaultTenant()
    {
        QCOMPARE(PbxFormFields::_defaultTenantId(*f.controller), QStringLiteral("tnt_1"));

        // A controller of its own, because this test signs out and empties the list of companies.
        // Doing that to the shared one would take away the data other tests read.
        ControllerFixture other;
        other.setUp(this);
        PbxHarness harness(other);
        harness.serve();
        Json user = sampleUser(QStringLiteral("root@platform.test"), QStringLiteral("super_admin"));
        // Without a company of the user's own, the answer has to come from the loaded companies.
        user.erase("tenant_id");
        other.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, user);
        other.settleRefreshReads();
        // The companies must have arrived before the next check, or the result would still be
        // empty.
        QTRY_COMPARE(other.controller->billing()->tenants().size(), 2);
        QCOMPARE(PbxFormFields::_defaultTenantId(*other.controller), QStringLiteral("tnt_1"));

        // Without a company and none loaded.
        other.service->on("GET", QStringLiteral("/api/tenants"), Reply::json(Json::array()));
        // Signing out and in again makes the controller read the companies anew, this time getting
        // the empty list set just above. The wait runs the event loop until the sign-out is
        // complete.
        QCoro::waitFor(other.controller->logout());
        other.signIn(makeJwt(3600), QStringLiteral("refresh-2"), true, user);
        other.settleRefreshReads();
        // Makes sure that no company is left over from the first session, which would otherwise be
        // given as the default.
        QVERIFY(other.controller->billing()->tenants().isEmpty());
        QCOMPARE(PbxFormFields::_defaultTenantId(*other.controller), QString());
        other.tearDown();
    }
};

// The moc file included after this is needed because the class with Q_OBJECT is declared in a
// source file; without it the test would not link.
QUORVEX_TEST_MAIN(TestPbxFormFields)
#include "tst_pbx_form_fields.moc"
