/*
 * Checks that contacts and colleagues merge into one sorted directory, and that a single entry
 * gives the right initial, key and search result. The merge tests hand buildDirectory() both
 * lists, the favourite numbers and one number to leave out, then compare what comes back, some of
 * them as text through describeEntries(). The other tests make one entry with entry() and question
 * it directly. A slot ending in _data supplies the rows that Qt Test feeds, one at a time, to the
 * slot named without that suffix.
 */
#include "services/directory.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

namespace {

// Shaped like the extension and CRM contact records, to check the record overload.
struct ExtensionLike {
    QString id;
    QString extensionNumber;
    QString callerIdName;
};
struct ContactLike {
    QString phone;
    QString displayName;
    QString company;
    QString email;
};

// Flattens each entry to "name|number|subtitle|kind", so one comparison covers content and order
// together. A kind other than contact reads as "colleague".
QStringList describeEntries(const QList<DirectoryEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.name + QLatin1Char('|') + e.number + QLatin1Char('|') + e.subtitle + QLatin1Char('|')
                + (e.kind == DirectoryKind::contact ? QStringLiteral("contact") : QStringLiteral("colleague"));
    return out;
}

// Leaves kind at its default, so it suits only checks that do not depend on the kind.
DirectoryEntry entry(const QString& name, const QString& number, const QString& subtitle = {})
{
    DirectoryEntry e;
    e.name = name;
    e.number = number;
    e.subtitle = subtitle;
    return e;
}

} // namespace

class TestDirectory : public QObject {
    Q_OBJECT
private:
    // 1001 is the number the tests pass to be left out, and 1003 has no name, so it must be listed
    // as "Ext 1003".
    const QList<DirectoryColleague> extensions{{"1001", "Me Myself"}, {"1002", "Bob"}, {"1003", ""}};
    // The second contact shares 1002 with Bob above: the colleague is kept and the contact
    // dropped.
    const QList<DirectoryContact> contacts{{"+1 555 0100", "Carol", "Orbis"}, {"1002", "Bob at home", ""}};

private Q_SLOTS:
    void initial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed name") << "  bob" << "1001" << "B";
        QTest::newRow("blank name takes number") << "   " << "1001" << "1";
        QTest::newRow("both empty") << "" << "" << "?";
        // Only the name is trimmed. The number is used as it stands, so its leading space becomes
        // the initial.
        QTest::newRow("number not trimmed") << "" << " 1001" << " ";
        QTest::newRow("accented") << QStringLiteral("\u00e9mile") << "" << QStringLiteral("\u00c9");
    }
    void initial()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(entry(name, number).initial(), expected);
    }

    void keyIsNormalisedNumber() { QCOMPARE(entry("x", "+1 (555) 010-0").key(), QStringLiteral("+15550100")); }

    // Five records give three entries: 1001 is left out and the contact on 1002 gives way to the
    // colleague. The rest sort as Bob, Carol, Ext 1003, whichever list they came from.
    void buildsMergedSortedDirectory()
    {
        const auto list = buildDirectory(contacts, extensions, {}, QStringLiteral("1001"));
        QCOMPARE(describeEntries(list), (QStringList{
                                     "Bob|1002|Ext 1002|colleague",
                                     QStringLiteral("Carol|+1 555 0100|+1 555 0100 \u2022 Orbis|contact"),
                                     "Ext 1003|1003|Ext 1003|colleague",
                                 }));
    }

    // 1003 would sort last by name, so its first place can only come from being a favourite. The
    // others keep their name order behind it.
    void favouritesComeFirst()
    {
        const auto list = buildDirectory(contacts, extensions, {QStringLiteral("1003")}, QStringLiteral("1001"));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].name, QStringLiteral("Ext 1003"));
        QCOMPARE(list[1].name, QStringLiteral("Bob"));
        QCOMPARE(list[2].name, QStringLiteral("Carol"));
    }

    void skipsEmptyAndDuplicateNumbers()
    {
        const QList<DirectoryColleague> ext{{"", "Nobody"}, {"2001", "Ann"}, {"2001", "Ann again"}};
        // The contact on 555 has neither name nor company, so its number serves as both name and
        // subtitle.
        const QList<DirectoryContact> con{{"", "No phone", "X"}, {"(200) 1", "", ""}, {"555", "", ""}};
        const auto list = buildDirectory(con, ext, {}, QString());
        // "(200) 1" normalises to 2001, the colleague's number, so it is dropped.
        QCOMPARE(describeEntries(list), (QStringList{"555|555|555|contact", "Ann|2001|Ext 2001|colleague"}));
    }

    void sortsByLowerCaseName()
    {
        // Comparing the names as written would put "Bravo2" before "bravo", since capitals have
        // lower codes. In lower case "bravo" is a prefix of "bravo2" and comes first.
        const QList<DirectoryColleague> ext{{"1", "bravo"}, {"2", "Alpha"}, {"3", "charlie"}, {"4", "Bravo2"}};
        const auto list = buildDirectory(QList<DirectoryContact>{}, ext, {}, QString());
        QStringList names;
        for (const auto& e : list)
            names << e.name;
        QCOMPARE(names, (QStringList{"Alpha", "bravo", "Bravo2", "charlie"}));
    }

    void acceptsRecordsWithTheSameFields()
    {
        // The id stands before the number here, so the overload has to pick fields by name and not
        // by position.
        const QList<ExtensionLike> ext{{"ext_1", "1001", "Me"}, {"ext_2", "1002", "Bob"}};
        const QList<ContactLike> con{{"+15550100", "Carol", "Orbis", "c@example.com"}};
        const auto list = buildDirectory(con, ext, {}, QStringLiteral("1001"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("Bob"));
        QCOMPARE(list[1].subtitle, QStringLiteral("+15550100 \u2022 Orbis"));
    }

    void matchesDirectory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // On a phone keypad A, L, I, C are 2, 5, 4, 2, and in the next row S, M, I, T are 7, 6, 4,
        // 8. The third row spells L, I, C, E, which matches only inside a word and so must fail.
        QTest::newRow("t9 of first name") << "Alice Smith" << "1001" << "Ext 1001" << "2542" << true;
        QTest::newRow("t9 of second word") << "Alice Smith" << "1001" << "Ext 1001" << "7648" << true;
        QTest::newRow("t9 must start the word") << "Alice Smith" << "1001" << "Ext 1001" << "5423" << false;
        QTest::newRow("number contains digits") << "Zed" << "+4412542" << "" << "2542" << true;
        QTest::newRow("name part") << "Alice Smith" << "1001" << "Ext 1001" << "smi" << true;
        QTest::newRow("subtitle part") << "Carol" << "+15550100" << "Orbis" << "ORB" << true;
        QTest::newRow("formatted query") << "Carol" << "+15550100" << "" << "555-01" << true;
        // The number holds "55", so dropping the letter from the query would match wrongly. The
        // next row finds the same query in a name.
        QTest::newRow("letters among digits") << "Carol" << "+15550100" << "" << "5a5" << false;
        QTest::newRow("letters in name") << "Ab5a5" << "1" << "" << "5a5" << true;
        QTest::newRow("empty query") << "Carol" << "1" << "" << "" << true;
        QTest::newRow("blank query") << "Carol" << "1" << "" << "   " << true;
        // A query without digits must not be searched for in the number as an empty string, which
        // every number contains.
        QTest::newRow("no digits") << "Carol" << "1" << "" << "zz" << false;
        QTest::newRow("plus query") << "Carol" << "+15550100" << "" << "+1555" << true;
        QTest::newRow("no match") << "Carol" << "+15550100" << "" << "999" << false;
    }
    void matchesDirectory()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, subtitle);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // The slot hides the function of the same name inside this class, hence the qualified
        // call.
        QCOMPARE(quorvex::matchesDirectory(entry(name, number, subtitle), query), matches);
    }
};

QUORVEX_TEST_MAIN(TestDirectory)
#include "tst_directory.moc"
