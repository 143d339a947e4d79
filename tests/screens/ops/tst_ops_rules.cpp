// The operations screens' rules without state: the minutes-and-seconds text and the KPI
// tile width; the wallboard's tones, pill, tile, breach and card texts, the presence
// filter, the number Coach / Join dials and the SLA dialog's value; the dashboard's
// greeting, counts and summary.

#include "screens/ops/dashboard_rules.h"
#include "screens/ops/live_ops_rules.h"
#include "screens/ops/ops_format.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QTest>

using namespace quorvex;

namespace {

// Builds an agent for the presence cases. Department and call count are fixed, so the expected
// "Front Desk" and "7 calls today" texts further down depend on these values. The default target
// is an empty string, which stands for an agent who has nobody on the line.
AgentPresence agent(const QString& extension, const QString& status, const QString& target = {})
{
    AgentPresence a;
    a.extension = extension;
    // The name is derived from the extension, so 1005 becomes "Agent 1005", the text the presence
    // sheet's subtitle is checked against.
    a.name = QStringLiteral("Agent ") + extension;
    a.department = QStringLiteral("Front Desk");
    a.status = status;
    a.activeTarget = target;
    a.callsHandled = 7;
    return a;
}

// Builds a call in which caller, callee, agent and duration vary. The uuid is the same for every
// call made here, so these items can't be told apart by it.
LiveCallItem call(const QString& caller, const QString& callee, const QString& agent, qint64 seconds)
{
    LiveCallItem c;
    c.uuid = QStringLiteral("u1");
    c.caller = caller;
    c.callee = callee;
    c.agent = agent;
    c.queueOrTrunk = QStringLiteral("Front Desk");
    c.durationSec = seconds;
    return c;
}

// The opaque grey expected for "Offline". It is spelled out here because that expectation is a
// plain colour and not one of the StatusTone values.
const QColor kGrey = QColor::fromRgb(0x9E9E9E);

} // namespace

// Qt Test runs each private slot as a test and pairs it with a slot of the same name plus "_data",
// which supplies its rows. Renaming one of a pair breaks the link, and the QFETCH calls then find
// no data. Slots without such a partner run once. The class has no fields, so no test depends on
// another or on the order of running.
class TestOpsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Minutes are the whole division by 60 and seconds the remainder, each padded to two digits:
    // 205 is 3 * 60 + 25, hence "03:25". Minutes have no upper limit and never turn into hours, so
    // 3660 gives "61:00", and a negative duration counts as zero.
    void minutesSeconds_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("7 s") << qint64(7) << QStringLiteral("00:07");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("00:59");
        QTest::newRow("60 s") << qint64(60) << QStringLiteral("01:00");
        QTest::newRow("205 s") << qint64(205) << QStringLiteral("03:25");
        QTest::newRow("an hour is not folded") << qint64(3660) << QStringLiteral("61:00");
        // 6005 is 100 * 60 + 5. Two digits are a minimum width, not a cut-off.
        QTest::newRow("three-digit minutes") << qint64(6000 + 5) << QStringLiteral("100:05");
        QTest::newRow("below zero") << qint64(-12) << QStringLiteral("00:00");
    }
    void minutesSeconds()
    {
        // QFETCH looks a column up by the variable's name and checks its type, so both must match
        // the addColumn call exactly.
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(OpsFormat::minutesSeconds(seconds), text);
    }

    // The expected widths follow from gaps of 10 between tiles. Above 520 there are four tiles and
    // three gaps: (730 - 30) / 4 = 175. At 520 and below there are two tiles and one gap: (520 -
    // 10) / 2 = 255.
    void kpiTileWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("tile");
        QTest::newRow("four in a row") << 730.0 << 175.0;
        QTest::newRow("just above 520") << 521.0 << 122.75;
        QTest::newRow("520 is two per row") << 520.0 << 255.0;
        QTest::newRow("narrow") << 388.0 << 189.0;
        // The two-tile formula would give -5 here, so the result has to stop at zero.
        QTest::newRow("nothing") << 0.0 << 0.0;
    }
    void kpiTileWidth()
    {
        QFETCH(double, available);
        QFETCH(double, tile);
        QCOMPARE(OpsFormat::kpiTileWidth(available), tile);
    }

    // One table serves three colour functions, and "kind" selects which one a row goes to.
    // Matching is exact and case-sensitive, and each function has its own fallback: an unknown
    // presence or call state gets the good tone, an unknown severity the warning tone.
    void tones_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("tone");
        QTest::newRow("available") << "presence" << "Available" << StatusTone::good();
        QTest::newRow("inbound") << "presence" << "On Call (Inbound)" << StatusTone::info();
        QTest::newRow("outbound") << "presence" << "On Call (Outbound)" << StatusTone::outbound();
        QTest::newRow("paused") << "presence" << "Paused" << StatusTone::warning();
        QTest::newRow("offline is plain grey") << "presence" << "Offline" << kGrey;
        QTest::newRow("another word") << "presence" << "Lunch" << StatusTone::good();
        QTest::newRow("waiting") << "state" << "WAITING" << StatusTone::warning();
        QTest::newRow("ringing") << "state" << "RINGING" << StatusTone::warning();
        QTest::newRow("talking") << "state" << "TALKING" << StatusTone::good();
        QTest::newRow("lower-case ringing is another state") << "state" << "ringing" << StatusTone::good();
        QTest::newRow("critical") << "severity" << "critical" << StatusTone::critical();
        QTest::newRow("warning") << "severity" << "warning" << StatusTone::warning();
        QTest::newRow("another severity") << "severity" << "severe" << StatusTone::warning();
        QTest::newRow("Critical is not critical") << "severity" << "Critical" << StatusTone::warning();
    }
    void tones()
    {
        QFETCH(QString, kind);
        QFETCH(QString, word);
        QFETCH(QColor, tone);
        // The last branch takes every kind other than "presence" and "state", so a misspelled kind
        // in a row would be tested as a severity.
        if (kind == QLatin1String("presence"))
            QCOMPARE(LiveOpsRules::presenceColor(word), tone);
        else if (kind == QLatin1String("state"))
            QCOMPARE(LiveOpsRules::callStateTone(word), tone);
        else
            QCOMPARE(LiveOpsRules::severityTone(word), tone);
    }

    // Only the exact upper-case words VIP and HIGH are shown. Everything else, including "high"
    // and an empty priority, stays hidden.
    void priorities_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("shown");
        QTest::newRow("VIP") << "VIP" << true;
        QTest::newRow("HIGH") << "HIGH" << true;
        QTest::newRow("NORMAL") << "NORMAL" << false;
        QTest::newRow("LOW") << "LOW" << false;
        QTest::newRow("high in lower case") << "high" << false;
        QTest::newRow("empty") << "" << false;
    }
    void priorities()
    {
        QFETCH(QString, priority);
        QFETCH(bool, shown);
        QCOMPARE(LiveOpsRules::showsPriority(priority), shown);
    }

    // The header's pills, the breach card, the tiles and the section pills.
    void wallboardTexts()
    {
        QCOMPARE(LiveOpsRules::telemetryPill(true), QStringLiteral("LIVE 5S TELEMETRY"));
        QCOMPARE(LiveOpsRules::telemetryPill(false), QStringLiteral("REFRESH PAUSED"));
        // The pill names the current state while the tip names what a click will do, so the same
        // flag yields "LIVE" in one and "Pause" in the other.
        QCOMPARE(LiveOpsRules::refreshToggleTip(true), QStringLiteral("Pause 5s Auto-Refresh"));
        QCOMPARE(LiveOpsRules::refreshToggleTip(false), QStringLiteral("Resume 5s Auto-Refresh"));
        QCOMPARE(LiveOpsRules::watchdogPill(QStringLiteral("LOADING")), QStringLiteral("FS LOADING"));
        QCOMPARE(LiveOpsRules::slaPill(45), QStringLiteral("SLA \u2264 45s \u270E"));
        // Both arguments are numbers, the count first and the limit in seconds second. Different
        // values are used so that swapping them would show in the text.
        QCOMPARE(LiveOpsRules::breachHeading(2, 60), QStringLiteral("Queue SLA Breach (2 over 60s)"));
        SlaBreachItem breach;
        breach.caller = QStringLiteral("Maria Lopez");
        breach.queue = QStringLiteral("Front Desk");
        // The breach line prints raw seconds, "(94s)", and not the "01:34" form used on call
        // cards.
        breach.waitSec = 94;
        QCOMPARE(LiveOpsRules::breachLine(breach), QStringLiteral("Maria Lopez \u2022 Front Desk (94s)"));
        // 97.25 is exactly representable in binary, so this is a true tie at one decimal, and it
        // must round up to 97.3.
        QCOMPARE(LiveOpsRules::percent(97.25), QStringLiteral("97.3%"));
        QCOMPARE(LiveOpsRules::percent(100), QStringLiteral("100.0%"));
        QCOMPARE(LiveOpsRules::percent(0), QStringLiteral("0.0%"));
        QCOMPARE(LiveOpsRules::channelsCaption(0, 0), QStringLiteral("0 In \u2022 0 Out"));
        QCOMPARE(LiveOpsRules::channelsCaption(3, 12), QStringLiteral("3 In \u2022 12 Out"));
        QCOMPARE(LiveOpsRules::countPill(12, QStringLiteral("AGENTS")), QStringLiteral("12 AGENTS"));
    }

    void cardTexts()
    {
        // Callee and agent differ so that the two titles below can be told apart: with the flag
        // set the arrow points to the agent, 1002, otherwise to the number that was called. The
        // 205 seconds appear as "03:25" in the subtitle.
        const LiveCallItem c = call(QStringLiteral("+13125550142"), QStringLiteral("+18005550134"),
                                    QStringLiteral("1002"), 205);
        QCOMPARE(LiveOpsRules::callTitle(c, true), QStringLiteral("+13125550142 \u2192 1002"));
        QCOMPARE(LiveOpsRules::callTitle(c, false), QStringLiteral("+13125550142 \u2192 +18005550134"));
        QCOMPARE(LiveOpsRules::callSubtitle(c), QStringLiteral("Front Desk \u2022 03:25"));
        QCOMPARE(LiveOpsRules::interceptLabel(c), QStringLiteral("Intercept Front Desk"));
        QCOMPARE(LiveOpsRules::agentSubtitle(agent(QStringLiteral("1002"), QStringLiteral("Available"))),
                 QStringLiteral("Front Desk \u2022 7 calls today"));
        // The third part and its bullet appear only when the agent has an active target. The case
        // before this one has none and ends after the call count.
        QCOMPARE(LiveOpsRules::agentSubtitle(agent(QStringLiteral("1002"), QStringLiteral("On Call (Inbound)"),
                                                   QStringLiteral("Maria Lopez"))),
                 QStringLiteral("Front Desk \u2022 7 calls today \u2022 Maria Lopez"));
        const AgentPresence a = agent(QStringLiteral("1005"), QStringLiteral("Paused"));
        QCOMPARE(LiveOpsRules::presenceSheetTitle(a), QStringLiteral("Update Agent Presence \u2022 Ext 1005"));
        QCOMPARE(LiveOpsRules::presenceSheetSubtitle(a), QStringLiteral("Agent 1005 \u2022 Front Desk"));
    }

    void presenceFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("extensions");
        QTest::newRow("All") << "All" << QStringList{"1001", "1002", "1003", "1004", "1005"};
        QTest::newRow("Available") << "Available" << QStringList{"1001", "1005"};
        QTest::newRow("Inbound") << "On Call (Inbound)" << QStringList{"1002"};
        QTest::newRow("Outbound") << "On Call (Outbound)" << QStringList{"1003"};
        QTest::newRow("Paused: none") << "Paused" << QStringList{};
        QTest::newRow("Offline") << "Offline" << QStringList{"1004"};
        // An unknown filter matches nobody; it does not fall back to showing everyone.
        QTest::newRow("a word no chip has") << "available" << QStringList{};
    }
    void presenceFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, extensions);
        // The agents are listed in extension order and the result is compared as a list, so the
        // filter must keep the input order as well as pick the right agents.
        const QList<AgentPresence> agents{agent(QStringLiteral("1001"), QStringLiteral("Available")),
                                          agent(QStringLiteral("1002"), QStringLiteral("On Call (Inbound)")),
                                          agent(QStringLiteral("1003"), QStringLiteral("On Call (Outbound)")),
                                          agent(QStringLiteral("1004"), QStringLiteral("Offline")),
                                          agent(QStringLiteral("1005"), QStringLiteral("Available"))};
        QStringList passed;
        for (const AgentPresence& a : LiveOpsRules::filterAgents(agents, filter)) {
            // Checks that the list filter and the single-status test agree. This covers the agents
            // let through; those left out are covered by the comparison after the loop.
            QVERIFY(LiveOpsRules::passesFilter(a.status, filter));
            passed << a.extension;
        }
        QCOMPARE(passed, extensions);
    }

    void wordLists()
    {
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments. Order counts in both comparisons.
        QCOMPARE(LiveOpsRules::filterWords(),
                 (QStringList{"All", "Available", "On Call (Inbound)", "On Call (Outbound)", "Paused", "Offline"}));
        // The sheet never offers "Offline".
        QCOMPARE(LiveOpsRules::sheetChoices(),
                 (QStringList{"Available", "On Call (Inbound)", "On Call (Outbound)", "Paused"}));
    }

    // The number is the first unbroken run of ASCII digits, wherever it starts. "Ext 1002 (Desk
    // 2)" therefore gives 1002 and not 10022, and a label without such digits gives an empty
    // string.
    void agentDialNumber_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("number");
        QTest::newRow("bare extension") << "1002" << "1002";
        QTest::newRow("label with a name") << "Ext 1002 (Sam)" << "1002";
        QTest::newRow("a second number is not joined") << "Ext 1002 (Desk 2)" << "1002";
        QTest::newRow("digits first") << "1009/Tom" << "1009";
        QTest::newRow("no digits") << "Unassigned" << "";
        QTest::newRow("empty") << "" << "";
        // The leading characters are Arabic-Indic digits, which a Unicode-wide digit test would
        // accept. They are skipped and the run starts at 77.
        QTest::newRow("other scripts' digits do not count") << "\u0661\u0662 ext 77" << "77";
    }
    void agentDialNumber()
    {
        QFETCH(QString, agent);
        QFETCH(QString, number);
        QCOMPARE(LiveOpsRules::agentDialNumber(agent), number);
        LiveCallItem c;
        c.agent = agent;
        // The label carries the agent text whole, not the extracted number, and an empty agent
        // leaves just the prefix with its trailing space.
        QCOMPARE(LiveOpsRules::coachLabel(c), QStringLiteral("Barge / Coach ") + agent);
    }

    // Text that is a whole number, with blanks around it or a sign allowed, is clamped to
    // 10..1800. Other text keeps the current value, which goes through the same clamp: "x" with a
    // current 5000 gives 1800.
    void slaDialogValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("value");
        QTest::newRow("5 saves 10") << "5" << 60 << 10;
        QTest::newRow("4000 saves 1800") << "4000" << 60 << 1800;
        QTest::newRow("not a number keeps the current") << "fast" << 75 << 75;
        QTest::newRow("blanks around 90") << "  90 " << 60 << 90;
        QTest::newRow("empty keeps the current") << "" << 45 << 45;
        QTest::newRow("a fraction is not whole") << "30.5" << 45 << 45;
        QTest::newRow("negative saves 10") << "-20" << 60 << 10;
        QTest::newRow("plus sign") << "+120" << 60 << 120;
        // Too large for any built-in integer type, yet it still counts as a number: it goes to the
        // upper bound instead of keeping the current 60. The negative row after it goes to the
        // lower bound in the same way.
        QTest::newRow("huge whole number") << "99999999999999999999999" << 60 << 1800;
        QTest::newRow("huge negative") << "-99999999999999999999999" << 60 << 10;
        QTest::newRow("the bounds") << "1800" << 60 << 1800;
        QTest::newRow("current out of range is clamped too") << "x" << 5000 << 1800;
    }
    void slaDialogValue()
    {
        QFETCH(QString, text);
        QFETCH(int, current);
        QFETCH(int, value);
        QCOMPARE(LiveOpsRules::slaDialogValue(text, current), value);
    }

    // The rows sit on both sides of each change: morning lasts until 11:59, afternoon runs from
    // 12:00 to 16:59, and evening starts at 17:00. Only the first word of the name is used, after
    // skipping leading blanks, and without a name the comma goes too.
    void greeting_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("midnight") << QTime(0, 0) << "Sam Agent" << "Good morning, Sam";
        QTest::newRow("11:59") << QTime(11, 59) << "Sam" << "Good morning, Sam";
        QTest::newRow("12:00") << QTime(12, 0) << "Sam" << "Good afternoon, Sam";
        QTest::newRow("16:59") << QTime(16, 59) << "Sam" << "Good afternoon, Sam";
        QTest::newRow("17:00") << QTime(17, 0) << "Sam" << "Good evening, Sam";
        QTest::newRow("23:59") << QTime(23, 59) << "Sam" << "Good evening, Sam";
        QTest::newRow("leading blanks, two words") << QTime(9, 0) << "   Avery   Admin" << "Good morning, Avery";
        QTest::newRow("no name") << QTime(9, 0) << "" << "Good morning";
        QTest::newRow("blanks only") << QTime(18, 0) << "   " << "Good evening";
    }
    void greeting()
    {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QFETCH(QString, greeting);
        QCOMPARE(DashboardRules::greeting(time, name), greeting);
    }

    // Parts keep the order missed calls, voicemails, messages, and a zero count drops its part
    // along with the separator: 1, 0, 5 gives two parts and one dot. Only when all three are zero
    // does the caught-up sentence appear.
    void summary_data()
    {
        QTest::addColumn<int>("missed");
        QTest::addColumn<int>("voicemail");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing waits") << 0 << 0 << 0 << "You're all caught up";
        QTest::newRow("one missed call, five messages") << 1 << 0 << 5 << "1 missed call \u00B7 5 new messages";
        QTest::newRow("all three") << 2 << 1 << 1 << "2 missed calls \u00B7 1 new voicemail \u00B7 1 new message";
        QTest::newRow("voicemail alone") << 0 << 3 << 0 << "3 new voicemails";
    }
    void summary()
    {
        QFETCH(int, missed);
        QFETCH(int, voicemail);
        QFETCH(int, messages);
        QFETCH(QString, summary);
        QCOMPARE(DashboardRules::summary(missed, voicemail, messages), summary);
    }

    // The noun is passed in the singular and gets an "s" for every tested number but 1, zero
    // included. Since count itself does print "0 missed calls", leaving out zero parts is up to
    // the summary.
    void counts()
    {
        QCOMPARE(DashboardRules::count(0, QStringLiteral("missed call")), QStringLiteral("0 missed calls"));
        QCOMPARE(DashboardRules::count(1, QStringLiteral("missed call")), QStringLiteral("1 missed call"));
        QCOMPARE(DashboardRules::count(2, QStringLiteral("new voicemail")), QStringLiteral("2 new voicemails"));
        QCOMPARE(DashboardRules::forwardNotice(QStringLiteral("+13125550177")),
                 QStringLiteral("Your calls go to +13125550177"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its generated moc code has to be included
// here, after the class definition, for the test to link.
QUORVEX_TEST_MAIN(TestOpsRules)
#include "tst_ops_rules.moc"
