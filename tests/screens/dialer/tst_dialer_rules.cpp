// The dialer's rules without state: the page's sizing, the number field's filter, the
// registration pill, the two lamp tables, the call row's texts, and which contacts and
// rates a search lists.

#include "screens/dialer/call_rates_sheet_state.h"
#include "screens/dialer/dialer_rules.h"
#include "screens/dialer/dialer_tab_state.h"
#include "screens/dialer/directory_view_state.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"
#include "widgets/call_row.h"

#include <QTest>

#include <limits>

using namespace quorvex;

namespace {

// Fields not set here keep the defaults of CrmContactItem. A contact that needs an e-mail sets it
// after this call, as contactSearch does for Ann.
CrmContactItem contact(const QString& name, const QString& phone, const QString& company = {})
{
    CrmContactItem c;
    c.displayName = name;
    c.phone = phone;
    c.company = company;
    return c;
}

// The prefix is passed with its "+", because the searches in rateSearch_data type it that way.
GlobalRateItem rate(const QString& country, const QString& prefix, double perMinute)
{
    GlobalRateItem r;
    r.countryName = country;
    r.destinationPrefix = prefix;
    r.sellRatePerMin = perMinute;
    return r;
}

// Four of the five arguments are strings, so the compiler can't catch a swapped pair: the order is
// direction, caller, callee, disposition. The billable seconds matter only where a text could show
// a length, as in callRowTexts.
CdrRecord cdr(const QString& direction, const QString& caller, const QString& callee, const QString& disposition,
              qint64 billable = 0)
{
    CdrRecord r;
    r.direction = direction;
    r.callerId = caller;
    r.calleeId = callee;
    r.disposition = disposition;
    r.billableSec = billable;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test. A slot named with the suffix _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row. Rename
// the two together, or the test loses its rows. The slots share no members, so their order doesn't
// matter.
class TestDialerRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizing_data()
    {
        // Each row must stream its values in the order and the exact types of these columns. Qt
        // Test checks the types at run time, so a height has to be 700.0 and not the integer 700.
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("key");
        QTest::addColumn<bool>("letters");
        // The key grows by a fifth of the height and stops at 76. From 62 at 560, another 140 of
        // height would give 62 + 28 = 90, which the cap brings down to 76.
        QTest::newRow("700") << 700.0 << false << 76.0 << true;
        QTest::newRow("560") << 560.0 << false << 62.0 << true;
        // 540 is the last regular height. One less turns the page compact, and the key jumps from
        // 58 up to 68.6, so its size does not simply shrink with the height.
        QTest::newRow("540 regular") << 540.0 << false << 58.0 << true;
        QTest::newRow("539 compact") << 539.0 << true << 68.6 << true;
        // Letters need a key of at least 52. At 456 the key is exactly 52 and shows them; at 455
        // it is 52 - 0.2 = 51.8 and drops them.
        QTest::newRow("456 compact") << 456.0 << true << 52.0 << true;
        QTest::newRow("455 no letters") << 455.0 << true << 51.8 << false;
        // Without the floor the key would be 52 - 56 × 0.2 = 40.8 here; it stays at 48.
        QTest::newRow("400 floor") << 400.0 << true << 48.0 << false;
        // An infinite height stands for a page not measured yet. It has to give the regular layout
        // with the largest key, so infinity must pass through the sizing without becoming NaN.
        QTest::newRow("unmeasured") << std::numeric_limits<double>::infinity() << false << 76.0 << true;
    }
    void sizing()
    {
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(double, key);
        QFETCH(bool, letters);
        QCOMPARE(DialerRules::compact(height), compact);
        // The small tolerance is there because sizes such as 68.6 and 51.8 have no exact binary
        // form. On failure the message prints the size that was computed.
        QVERIFY2(qAbs(DialerRules::keySize(height) - key) < 1e-9, qPrintable(QString::number(DialerRules::keySize(height))));
        QCOMPARE(DialerRules::keyShowsLetters(QStringLiteral("5"), DialerRules::keySize(height)), letters);
        // "*" and "#" carry no letters, so even the largest key, 76, must show none for them.
        QVERIFY(!DialerRules::keyShowsLetters(QStringLiteral("*"), 76));
        QVERIFY(!DialerRules::keyShowsLetters(QStringLiteral("#"), 76));
    }

    // Money and minutes group their thousands, so a large balance reads at a glance.
    void figures_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("money");
        QTest::newRow("a rate") << 0.025 << 3 << "$0.025";
        QTest::newRow("a balance") << 1842.35 << 2 << "$1,842.35";
        // The decimals are a fixed count and not a maximum: 1234567.5 with 2 is padded to ".50".
        QTest::newRow("a large balance") << 1234567.5 << 2 << "$1,234,567.50";
        QTest::newRow("none") << 0.0 << 2 << "$0.00";
    }
    void figures()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, money);
        QCOMPARE(DialerRules::money(value, decimals), money);
        // These two checks don't use the row and simply repeat for each one. 400 shows that a
        // figure below a thousand gets no separator.
        QCOMPARE(DialerRules::count(204705), QStringLiteral("204,705"));
        QCOMPARE(DialerRules::count(400), QStringLiteral("400"));
    }

    void numberFilter_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "+1 (555) 010-0" << "+1 (555) 010-0";
        QTest::newRow("pasted tel link") << "tel:+1 (555) 010-0" << "+1 (555) 010-0";
        // Dropping letters and colons joins the digits around them, so "12:34" becomes "1234". The
        // blank before the 12 stays: the filter doesn't trim.
        QTest::newRow("letters and colon") << "sip:ab 12:34cd" << " 1234";
        QTest::newRow("star and hash") << "*72#" << "*72#";
        // The input is an "x" and 28 digits. Filtering first leaves 28 digits, cut to 24; cutting
        // first would spend one place on the "x" and keep only 23.
        QTest::newRow("cut at 24 after filtering") << "x1234567890123456789012345678" << "123456789012345678901234";
        QTest::newRow("only letters") << "hello" << "";
    }
    void numberFilter()
    {
        QFETCH(QString, input);
        QFETCH(QString, kept);
        QCOMPARE(DialerRules::filterNumberInput(input), kept);
    }

    void pill_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("tone");
        QTest::newRow("registered") << "registered" << "1002" << "" << "Calling from 1002" << StatusTone::good();
        QTest::newRow("connecting") << "connecting" << "1002" << "" << "Ext 1002 • Connecting…" << StatusTone::warning();
        // The status "unregistered" is shown as "Offline" and has the warning tone, the same as
        // connecting. The critical tone is kept for "failed".
        QTest::newRow("offline") << "unregistered" << "1002" << "" << "Ext 1002 • Offline" << StatusTone::warning();
        QTest::newRow("failed with cause") << "failed" << "1002" << "403 Forbidden" << "Ext 1002 • 403 Forbidden" << StatusTone::critical();
        QTest::newRow("failed without cause") << "failed" << "1002" << "" << "Ext 1002 • Not connected" << StatusTone::critical();
        // The text and the tone are decided apart. With no extension the text asks for one, but
        // the tone still follows the status, so it stays good.
        QTest::newRow("no extension") << "registered" << "" << "" << "Choose extension" << StatusTone::good();
    }
    void pill()
    {
        QFETCH(QString, status);
        QFETCH(QString, ext);
        QFETCH(QString, cause);
        QFETCH(QString, text);
        QFETCH(QColor, tone);
        QCOMPARE(DialerRules::sipPillText(status, ext, cause), text);
        QCOMPARE(DialerRules::sipPillTone(status), tone);
    }

    void lamps_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("switcher");
        QTest::addColumn<QColor>("directory");
        const QColor grey = QColor::fromRgb(0x9E9E9E);
        // An arbitrary colour that differs from grey and the status tones, so a match proves that
        // presenceColor returned the fallback it was given. It must stay equal to the one passed
        // in lamps().
        const QColor muted = QColor::fromRgb(0x123456);
        QTest::newRow("on call") << "On Call" << StatusTone::critical() << StatusTone::critical();
        // The switcher's table matches the whole status, so the added "(Outbound)" makes it grey.
        // The directory's table still recognises the call.
        QTest::newRow("on call outbound") << "On Call (Outbound)" << grey << StatusTone::critical();
        QTest::newRow("ringing") << "Ringing" << StatusTone::warning() << StatusTone::warning();
        QTest::newRow("paused") << "Paused" << StatusTone::warning() << StatusTone::warning();
        QTest::newRow("dnd") << "DND" << grey << StatusTone::warning();
        QTest::newRow("busy") << "Busy" << grey << StatusTone::critical();
        QTest::newRow("available") << "Available" << StatusTone::good() << StatusTone::good();
        QTest::newRow("offline") << "Offline" << grey << muted;
        QTest::newRow("wrap-up") << "Wrap-up" << grey << StatusTone::good();
        // Letter case counts for the switcher, where "available" falls to grey, but not for the
        // directory.
        QTest::newRow("lower case") << "available" << grey << StatusTone::good();
    }
    void lamps()
    {
        QFETCH(QString, status);
        QFETCH(QColor, switcher);
        QFETCH(QColor, directory);
        QCOMPARE(DialerRules::blfLampColor(status), switcher);
        QCOMPARE(DialerRules::presenceColor(status, QColor::fromRgb(0x123456)), directory);
    }

    void contactSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("blank lists all") << "   " << QStringList{"Jane Lee", "Bob Stone", "+44 20 7946 5000", "Ann Orbis"};
        // Jane Lee has no 5 in her number, but J and L are both on key 5. The nameless contact and
        // Ann match by their numbers. Bob Stone has neither a 5 in his number nor a letter of that
        // key in his name, so he is left out.
        QTest::newRow("digit 5: number or keypad letters") << "5" << QStringList{"Jane Lee", "+44 20 7946 5000", "Ann Orbis"};
        QTest::newRow("company") << "acme" << QStringList{"Bob Stone"};
        // The "@" appears in no name, so only the e-mail address can give this match.
        QTest::newRow("e-mail") << "ann@" << QStringList{"Ann Orbis"};
        QTest::newRow("partial number") << "7946" << QStringList{"+44 20 7946 5000"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void contactSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, listed);
        CrmContactItem ann = contact(QStringLiteral("Ann Orbis"), QStringLiteral("+1 555 0100"));
        ann.email = QStringLiteral("ann@orbis.test");
        const QList<CrmContactItem> all{contact(QStringLiteral("Jane Lee"), QStringLiteral("+1 212 0000")),
                                        contact(QStringLiteral("Bob Stone"), QStringLiteral("+1 303 0000"), QStringLiteral("Acme")),
                                        contact(QString(), QStringLiteral("+44 20 7946 5000")), ann};
        QStringList shown;
        // A nameless contact is noted by its number, so that it can be told apart in the expected
        // list. The comparison also checks that the filter keeps the order of the input.
        for (const CrmContactItem& c : DialerTabState::filterContacts(all, query))
            shown << (c.displayName.isEmpty() ? c.phone : c.displayName);
        QCOMPARE(shown, listed);
    }

    void rateSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("blank") << "  " << QStringList{"United Kingdom", "Ukraine", "Pakistan", "Germany"};
        QTest::newRow("+4 by prefix") << "+4" << QStringList{"United Kingdom", "Germany"};
        // "UK" is looked for as a piece of the country's name and not as an abbreviation: it is
        // found in "Ukraine" but not in "United Kingdom".
        QTest::newRow("uk in any case") << "UK" << QStringList{"Ukraine"};
        QTest::newRow("+92") << "+92" << QStringList{"Pakistan"};
    }
    void rateSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        const QList<GlobalRateItem> all{rate(QStringLiteral("United Kingdom"), QStringLiteral("+44"), 0.02),
                                        rate(QStringLiteral("Ukraine"), QStringLiteral("+380"), 0.1),
                                        rate(QStringLiteral("Pakistan"), QStringLiteral("+92"), 0.05),
                                        rate(QStringLiteral("Germany"), QStringLiteral("+49"), 0.03)};
        QStringList shown;
        for (const GlobalRateItem& r : CallRatesSheetState::filterRates(all, search))
            shown << r.countryName;
        QCOMPARE(shown, listed);
        // The button keeps three decimals; with two, a rate of 0.025 could not be shown exactly.
        QCOMPARE(CallRatesSheetState::rateButton(0.025), QStringLiteral("$0.025/m"));
    }

    void directoryFilter()
    {
        // Alice's number has no 2, so the query "2" finds her only through the A of her name.
        // Carol is found through her C and has a kind other than colleague, which is what
        // separates the two lists below.
        DirectoryEntry alice{QStringLiteral("Alice Smith"), QStringLiteral("1004"), DirectoryKind::colleague, QStringLiteral("Ext 1004")};
        DirectoryEntry bob{QStringLiteral("Bob"), QStringLiteral("1002"), DirectoryKind::colleague, QStringLiteral("Ext 1002")};
        DirectoryEntry carol{QStringLiteral("Carol"), QStringLiteral("+15550100"), DirectoryKind::contact, QStringLiteral("+15550100")};
        const QList<DirectoryEntry> all{alice, bob, carol};
        // "2": numbers with 2, and name words starting with a, b or c; contacts never as colleagues.
        QCOMPARE(DirectoryViewState::shownColleagues(all, QStringLiteral("2")), (QList<DirectoryEntry>{alice, bob}));
        QCOMPARE(DirectoryViewState::shownFavourites(all, QStringLiteral("2")), all);
        // "smi" begins the second word of the name, so the search is not tied to the start of the
        // full name.
        QCOMPARE(DirectoryViewState::shownColleagues(all, QStringLiteral("smi")), QList<DirectoryEntry>{alice});
        QVERIFY(DirectoryViewState::shownColleagues(all, QStringLiteral("zzz")).isEmpty());
    }

    void callRow_data()
    {
        QTest::addColumn<CdrRecord>("record");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("missed");
        QTest::addColumn<QString>("icon");
        // A caller stored as the text "null" counts as no caller. The row then falls back to the
        // callee, 1002, so that calling back still has a number.
        QTest::newRow("inbound NULL caller dials callee") << cdr("inbound", "null", "1002", "ANSWERED") << "1002" << false << "call_received";
        // A missed call has to be inbound. An outbound one that failed keeps its icon and shows
        // the callee, the party that was dialled.
        QTest::newRow("outbound failed is not missed") << cdr("outbound", "1002", "555", "FAILED") << "555" << false << "call_made";
        QTest::newRow("inbound busy is missed") << cdr("inbound", "555", "1002", "USER_BUSY") << "555" << true << "call_missed";
        QTest::newRow("inbound rejected is missed") << cdr("inbound", "555", "1002", "CALL_REJECTED") << "555" << true << "call_missed";
        QTest::newRow("inbound no answer is missed") << cdr("inbound", "555", "1002", "NO_ANSWER") << "555" << true << "call_missed";
    }
    void callRow()
    {
        QFETCH(CdrRecord, record);
        QFETCH(QString, number);
        QFETCH(bool, missed);
        QFETCH(QString, icon);
        QCOMPARE(CallRowRules::number(record), number);
        QCOMPARE(CallRowRules::missed(record), missed);
        QCOMPARE(CallRowRules::directionIcon(record), icon);
    }

    void callRowTexts()
    {
        QCOMPARE(CallRowRules::_length(0), QString());
        QCOMPARE(CallRowRules::_length(59), QStringLiteral("59 sec"));
        QCOMPARE(CallRowRules::_length(60), QStringLiteral("1 min"));
        // Minutes are rounded to the nearest and not cut: 89 seconds are 1.48 minutes and give 1,
        // while 90 are 1.5 and give 2. Below 60 the seconds are shown as they are.
        QCOMPARE(CallRowRules::_length(89), QStringLiteral("1 min"));
        QCOMPARE(CallRowRules::_length(90), QStringLiteral("2 min"));
        // The 300 billable seconds would read "5 min". They are set to show that a missed call's
        // subtitle leaves the length out.
        CdrRecord missed = cdr(QStringLiteral("inbound"), QStringLiteral("555"), QStringLiteral("1002"), QStringLiteral("BUSY"), 300);
        // A time that can't be parsed is shown as it came, so the row still says something.
        missed.createdAt = QStringLiteral("not a date");
        QCOMPARE(CallRowRules::subtitle(missed), QStringLiteral("Missed · not a date"));
        CdrRecord named = missed;
        // The name is trimmed before its first letter is taken and put in upper case; otherwise
        // the initial would be a blank.
        named.crmContactName = QStringLiteral("  jane lee ");
        QCOMPARE(CallRowRules::initial(named), QStringLiteral("J"));

        // One minute past midnight, so the call at 23:59 is only two minutes old. It must still
        // read "Yesterday": the calendar day decides, not the hours passed.
        const QDateTime now(QDate(2026, 3, 10), QTime(0, 1));
        const QString yesterday = QDateTime(QDate(2026, 3, 9), QTime(23, 59)).toString(Qt::ISODate);
        QVERIFY(CallRowRules::friendlyWhen(yesterday, now).startsWith(QStringLiteral("Yesterday, ")));
        // Two days back in the same year, the day and month are enough. The next check crosses
        // into 2025, and there the year is added.
        QCOMPARE(CallRowRules::friendlyWhen(QDateTime(QDate(2026, 3, 8), QTime(9, 0)).toString(Qt::ISODate), now),
                 QStringLiteral("8 Mar"));
        QCOMPARE(CallRowRules::friendlyWhen(QDateTime(QDate(2025, 12, 1), QTime(9, 0)).toString(Qt::ISODate), now),
                 QStringLiteral("1 Dec 2025"));
        const QString future = QDateTime(QDate(2026, 3, 12), QTime(9, 0)).toString(Qt::ISODate);
        // A time ahead of now, as when the clocks of two machines differ, must show its real hour
        // and not midnight. The date, 12 March 2026, has no 9 in it, so the 9 looked for next can
        // only come from the hour.
        QVERIFY(!CallRowRules::friendlyWhen(future, now).contains(QStringLiteral("00:00")));
        QVERIFY(CallRowRules::friendlyWhen(future, now).contains(QStringLiteral("9")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below,
// after the class.
QUORVEX_TEST_MAIN(TestDialerRules)
#include "tst_dialer_rules.moc"
