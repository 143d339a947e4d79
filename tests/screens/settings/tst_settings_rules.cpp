// The Me tab's and the security sheets' rules without state.

#include "screens/settings/settings_rules.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

// Checks the functions of SettingsRules by value alone, with no window, controller or service.
// Where a test has a table, Qt Test runs its _data function first and then calls the test once for
// each row; QFETCH reads the columns by name, so names and types must agree in both. A failed
// QCOMPARE ends the current row, and the next row still runs.
class TestSettingsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The letter is the first character that is not white space, in upper case: "   amira
    // Haddad" skips three blanks and gives "A". A name with nothing else in it gives "?", so the
    // avatar is not left empty.
    void avatarLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("two words") << "Sam Agent" << "S";
        QTest::newRow("leading blanks, small a") << "   amira   Haddad" << "A";
        QTest::newRow("tabs and new lines") << "\t\n zoë" << "Z";
        QTest::newRow("only blanks") << "    " << "?";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("not a Latin letter") << "élodie" << "É";
    }
    void avatarLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(SettingsRules::avatarLetter(name), letter);
    }

    // The match is exact and minds the case: "Tenant_Admin" is not "tenant_admin" and falls
    // through to "Agent", as do the empty role and reseller_admin.
    void roleLabel_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::newRow("super_admin") << "super_admin" << "Super admin";
        QTest::newRow("tenant_admin") << "tenant_admin" << "Admin";
        QTest::newRow("reseller_admin") << "reseller_admin" << "Agent";
        QTest::newRow("agent") << "agent" << "Agent";
        QTest::newRow("other case") << "Tenant_Admin" << "Agent";
        QTest::newRow("empty") << "" << "Agent";
    }
    void roleLabel()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QCOMPARE(SettingsRules::roleLabel(role), label);
    }

    void phoneAndForwarding()
    {
        QCOMPARE(SettingsRules::phoneStatusText(QStringLiteral("1002"), true), QStringLiteral("Ext 1002 · Online"));
        QCOMPARE(SettingsRules::phoneStatusText(QStringLiteral("1002"), false), QStringLiteral("Ext 1002 · Offline"));
        // Without an extension the connected flag has no say: even true gives "No extension".
        QCOMPARE(SettingsRules::phoneStatusText(QString(), true), QStringLiteral("No extension"));
        QCOMPARE(SettingsRules::forwardingSubtitle(QString()), QStringLiteral("Off"));
        QCOMPARE(SettingsRules::forwardingSubtitle(QStringLiteral("+441632960961")),
                 QStringLiteral("All calls go to +441632960961"));
    }

    void packageLine_data()
    {
        QTest::addColumn<qint64>("used");
        // An invalid QVariant stands for a package without a maximum, so 0 is not needed as a
        // special value. The cells are wrapped because Qt Test wants the exact type of the column.
        QTest::addColumn<QVariant>("max");
        QTest::addColumn<bool>("near");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("bar");
        // At 9 of 10 only the line gains the upgrade sentence; the label of the bar stays the
        // plain count.
        QTest::newRow("near") << qint64(9) << QVariant(qint64(10)) << true
                              << "9 of 10 extensions used. Upgrade to add more people." << "9 of 10 extensions used";
        QTest::newRow("room") << qint64(8) << QVariant(qint64(10)) << false << "8 of 10 extensions used"
                              << "8 of 10 extensions used";
        QTest::newRow("no maximum") << qint64(1200) << QVariant() << false << "1200 extensions" << "1200 extensions";
    }
    void packageLine()
    {
        QFETCH(qint64, used);
        QFETCH(QVariant, max);
        QFETCH(bool, near);
        QFETCH(QString, line);
        QFETCH(QString, bar);
        // The caller decides what counts as near and passes it in; packageBarLabel does not get it
        // at all.
        QCOMPARE(SettingsRules::packageLine(used, max, near), line);
        QCOMPARE(SettingsRules::packageBarLabel(used, max), bar);
    }

    // The case is ignored and a version after the name does no harm: "ANDROID 14" gives the phone.
    // "iPadOS" does not contain "ios", so it ends at the general icon, like an empty name.
    void platformIcon_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("icon");
        QTest::newRow("iOS") << "iOS 17.4" << "smartphone";
        QTest::newRow("IOS upper case") << "IOS" << "smartphone";
        QTest::newRow("Android") << "ANDROID 14" << "smartphone";
        QTest::newRow("macOS") << "macOS Sonoma" << "laptop";
        QTest::newRow("Windows") << "Windows 11" << "laptop";
        QTest::newRow("Linux") << "linux" << "laptop";
        QTest::newRow("iPadOS") << "iPadOS" << "devices";
        QTest::newRow("web") << "Web" << "devices";
        QTest::newRow("empty") << "" << "devices";
    }
    void platformIcon()
    {
        QFETCH(QString, platform);
        QFETCH(QString, icon);
        QCOMPARE(SettingsRules::platformIcon(platform), icon);
    }

    // The flags stand in the order length, letters, numbers, match. Two empty fields are equal,
    // yet the match counts as not met.
    void passwordRules_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QList<bool>>("met");
        QTest::newRow("empty") << "" << "" << QList<bool>{false, false, false, false};
        QTest::newRow("ten letters, no digit") << "abcdefghij" << "abcdefghij" << QList<bool>{true, true, false, true};
        QTest::newRow("nine characters") << "abcdefgh1" << "abcdefgh1" << QList<bool>{false, true, true, true};
        QTest::newRow("digits only") << "1234567890" << "1234567890" << QList<bool>{true, false, true, true};
        // Six ß and four digits make ten characters, so the length is met while the letters are
        // not.
        QTest::newRow("non-ASCII letters do not count") << "ßßßßßß1234" << "ßßßßßß1234" << QList<bool>{true, false, true, true};
        QTest::newRow("no match") << "Harbour-1987" << "Harbour-1988" << QList<bool>{true, true, true, false};
        // The two fields are compared untrimmed, so one blank at the end breaks the match.
        QTest::newRow("blank differs") << "Harbour-1987" << "Harbour-1987 " << QList<bool>{true, true, true, false};
        QTest::newRow("all met") << "Harbour-1987" << "Harbour-1987" << QList<bool>{true, true, true, true};
    }
    void passwordRules()
    {
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QList<bool>, met);
        const QVariantList rules = SettingsRules::passwordRules(next, confirmation);
        // The size is checked before the loop, because a shorter list would be read past its end
        // there.
        QCOMPARE(rules.size(), 4);
        const QStringList labels{"10+ chars", "Letters", "Numbers", "Matches"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(rules[i].toMap().value(QStringLiteral("label")).toString(), labels[i]);
            QCOMPARE(rules[i].toMap().value(QStringLiteral("met")).toBool(), met[i]);
        }
        // One unmet rule is enough to make the whole answer false.
        QCOMPARE(SettingsRules::passwordRulesMet(next, confirmation), !met.contains(false));
    }

    void backupCodesText()
    {
        // The line break stands between the codes only, with none after the last.
        QCOMPARE(SettingsRules::backupCodesText({QStringLiteral("a1"), QStringLiteral("b2")}), QStringLiteral("a1\nb2"));
        QCOMPARE(SettingsRules::backupCodesText({}), QString());
    }
};

QUORVEX_TEST_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
