// The operations screens' rules without state: durations, money (losses and amounts that
// round to nothing included), the chart's scale and bar heights, the quality and sentiment
// tones, the call row's texts and disposition tones, the AI summary's texts, the QA pills
// and the playback speeds.

#include "screens/ops/ops_format.h"
#include "screens/ops/reports_rules.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QTest>

#include <limits>

using namespace quorvex;

namespace {

// Fills only the direction and the two parties; the other fields keep their defaults, and a test
// sets those it reads, such as billableSec or cost.
CdrRecord reportCdr(const QString& direction, const QString& caller, const QString& callee)
{
    CdrRecord r;
    r.direction = direction;
    r.callerId = caller;
    r.calleeId = callee;
    return r;
}

// The counts are given in the order inbound, outbound, which the chart cases below rely on.
VolumeBarPoint point(const QString& label, qint64 in, qint64 out)
{
    VolumeBarPoint p;
    p.label = label;
    p.inbound = in;
    p.outbound = out;
    return p;
}

} // namespace

// The rules are called directly, with no controller, service or window. Qt Test runs each function
// once per row of the table built by the function of the same name ending in _data, and each
// QFETCH must use the name and type its column was declared with.
class TestReportsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("minute and a quarter") << qint64(75) << QStringLiteral("01:15");
        QTest::newRow("four minutes seven") << qint64(247) << QStringLiteral("04:07");
        // 62 * 60 + 5 = 3725: minutes go on counting past an hour.
        QTest::newRow("no hours") << qint64(3725) << QStringLiteral("62:05");
        QTest::newRow("over a hundred minutes") << qint64(7500) << QStringLiteral("125:00");
        // A negative length is shown as zero, not with a minus sign.
        QTest::newRow("below zero") << qint64(-5) << QStringLiteral("00:00");
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(OpsFormat::minutesSeconds(seconds), text);
        // The added 999 ms show that milliseconds are cut off, not rounded: 75 seconds become
        // 75999 ms and still read 01:15. The row below zero becomes -4001 ms and stays at 00:00.
        QCOMPARE(ReportsRules::fmtDurationMs(seconds * 1000 + 999), text);
    }

    // A loss reads as a loss; what rounds to nothing has no sign.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("whole");
        // Thousands are not separated, and the plus sign belongs to the profit text alone.
        QTest::newRow("gain") << 1234.4 << QStringLiteral("+$1234") << QStringLiteral("$1234");
        QTest::newRow("half rounds up") << 49.5 << QStringLiteral("+$50") << QStringLiteral("$50");
        QTest::newRow("loss") << -50.0 << QStringLiteral("-$50") << QStringLiteral("-$50");
        // Halves round away from zero on both sides: 49.5 gives 50 and -49.5 gives -50.
        QTest::newRow("loss rounds away") << -49.5 << QStringLiteral("-$50") << QStringLiteral("-$50");
        QTest::newRow("tiny gain") << 0.4 << QStringLiteral("+$0") << QStringLiteral("$0");
        // The sign follows the rounded amount. -0.4 rounds to 0, so it reads +$0 as a profit and
        // never -$0.
        QTest::newRow("tiny loss") << -0.4 << QStringLiteral("+$0") << QStringLiteral("$0");
        QTest::newRow("nothing") << 0.0 << QStringLiteral("+$0") << QStringLiteral("$0");
        // A value that is not a number is shown as zero, so it cannot reach the screen as text.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("+$0") << QStringLiteral("$0");
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, profit);
        QFETCH(QString, whole);
        QCOMPARE(ReportsRules::profitText(amount), profit);
        QCOMPARE(ReportsRules::wholeDollars(amount), whole);
    }

    void costs_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction of a cent") << 0.0293 << QStringLiteral("$0.0293");
        QTest::newRow("whole") << 2.0 << QStringLiteral("$2.0000");
        // Four decimals are kept, so 0.00004 falls below the last one and reads the same as no
        // cost.
        QTest::newRow("tiny") << 0.00004 << QStringLiteral("$0.0000");
        QTest::newRow("zero") << 0.0 << QStringLiteral("$0.0000");
    }
    void costs()
    {
        QFETCH(double, cost);
        QFETCH(QString, text);
        QCOMPARE(ReportsRules::costText(cost), text);
    }

    void kpiTiles_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("width");
        // The expected widths leave 10 between tiles: four tiles have three gaps, so (760 - 30) /
        // 4 = 182.5.
        QTest::newRow("wide: four") << 760.0 << 182.5;
        QTest::newRow("just above 520") << 521.0 << 122.75;
        // Four tiles need more than 520. At exactly 520 there are two with one gap, (520 - 10) / 2
        // = 255, while 521 still gives four of (521 - 30) / 4 = 122.75.
        QTest::newRow("520: two") << 520.0 << 255.0;
        QTest::newRow("narrow") << 388.0 << 189.0;
    }
    void kpiTiles()
    {
        QFETCH(double, available);
        QFETCH(double, width);
        QCOMPARE(OpsFormat::kpiTileWidth(available), width);
    }

    // The scale is the largest single count (at least 1); bars keep 8 % at least.
    void chart_data()
    {
        QTest::addColumn<QList<VolumeBarPoint>>("points");
        QTest::addColumn<qint64>("scale");
        // A scale of 1 for an empty or all-zero chart keeps the bar heights from being divided by
        // zero.
        QTest::newRow("none") << QList<VolumeBarPoint>{} << qint64(1);
        QTest::newRow("all zero") << QList<VolumeBarPoint>{point("Mon", 0, 0)} << qint64(1);
        // Inbound and outbound are compared one by one and not added: Tuesday's 20 and 100 give
        // 100, not 120.
        QTest::newRow("outbound largest") << QList<VolumeBarPoint>{point("Mon", 0, 50), point("Tue", 20, 100)} << qint64(100);
        QTest::newRow("inbound largest") << QList<VolumeBarPoint>{point("Mon", 340, 12)} << qint64(340);
    }
    void chart()
    {
        QFETCH(QList<VolumeBarPoint>, points);
        QFETCH(qint64, scale);
        QCOMPARE(ReportsRules::chartScale(points), scale);
    }
    void barHeights()
    {
        // Inbound 0 and outbound 50 beside a point with outbound 100.
        QCOMPARE(ReportsRules::barFraction(0, 100), 0.08);
        QCOMPARE(ReportsRules::barFraction(50, 100), 0.5);
        QCOMPARE(ReportsRules::barFraction(100, 100), 1.0);
        // 5 of 100 would be 0.05, which is raised to the lowest height of 0.08. Above the scale
        // the bar stops at full height, so 500 of 100 gives 1.0 and not 5.
        QCOMPARE(ReportsRules::barFraction(5, 100), 0.08);
        QCOMPARE(ReportsRules::barFraction(500, 100), 1.0);
        // A scale of zero is accepted too and gives a full bar.
        QCOMPARE(ReportsRules::barFraction(3, 0), 1.0);
    }

    void qualityTones()
    {
        // The bounds belong to the better tone: 4.0 is still good and 3.5 still a warning, with
        // 3.49 the first critical value here.
        QCOMPARE(ReportsRules::mosTone(4.0), StatusTone::good());
        QCOMPARE(ReportsRules::mosTone(3.5), StatusTone::warning());
        QCOMPARE(ReportsRules::mosTone(3.49), StatusTone::critical());
        // A missing score is not treated as a bad one: it has the good tone, and its text says
        // that there are no samples.
        QCOMPARE(ReportsRules::mosTone(std::nullopt), StatusTone::good());
        QCOMPARE(ReportsRules::mosText(std::nullopt), QStringLiteral("NO SAMPLES"));
        QCOMPARE(ReportsRules::mosText(4.126), QStringLiteral("MOS 4.13"));
        // For loss and jitter the bound belongs to the worse tone, the opposite of the MOS bounds:
        // 3.0 is already critical and 30.0 already a warning.
        QCOMPARE(ReportsRules::lossTone(3.0), StatusTone::critical());
        QCOMPARE(ReportsRules::lossTone(2.99), StatusTone::good());
        QCOMPARE(ReportsRules::jitterTone(30.0), StatusTone::warning());
        QCOMPARE(ReportsRules::jitterTone(29.9), StatusTone::outbound());
        QCOMPARE(ReportsRules::poorCallsTone(0), StatusTone::good());
        QCOMPARE(ReportsRules::poorCallsTone(1), StatusTone::critical());
        // The word exactly as stored.
        QCOMPARE(ReportsRules::sentimentCountTone(QStringLiteral("positive")), StatusTone::good());
        // A capital is enough to miss the match and fall back to the info tone. sentimentColor(),
        // tested further down, ignores case, so the two cannot stand in for each other.
        QCOMPARE(ReportsRules::sentimentCountTone(QStringLiteral("Positive")), StatusTone::info());
        QCOMPARE(ReportsRules::sentimentCountTone(QStringLiteral("escalated")), StatusTone::critical());
        QCOMPARE(ReportsRules::sentimentCountTone(QStringLiteral("negative")), StatusTone::critical());
        QCOMPARE(ReportsRules::sentimentCountTone(QStringLiteral("neutral")), StatusTone::info());
    }

    void leaderboardTexts()
    {
        AgentLeaderboardEntry e;
        e.agentName = QStringLiteral("Maya Chen");
        e.extensionNumber = QStringLiteral("1004");
        e.inboundAnswered = 41;
        e.outboundConnected = 17;
        // 75 seconds of average talk time appear as 01:15 in the subtitle, and 96.46 percent is
        // rounded to one decimal, 96.5.
        e.avgTalkSec = 75;
        e.slaPct = 96.46;
        QCOMPARE(ReportsRules::leaderTitle(e), QStringLiteral("Maya Chen (Ext 1004)"));
        QCOMPARE(ReportsRules::leaderSubtitle(e), QStringLiteral("41 In • 17 Out • ACD 01:15"));
        QCOMPARE(ReportsRules::slaText(e), QStringLiteral("SLA 96.5%"));
    }

    void dispositions_data()
    {
        QTest::addColumn<QString>("disposition");
        QTest::addColumn<QColor>("tone");
        QTest::newRow("answered") << QStringLiteral("ANSWERED") << StatusTone::good();
        QTest::newRow("no answer with underscore") << QStringLiteral("NO_ANSWER") << StatusTone::warning();
        QTest::newRow("busy") << QStringLiteral("BUSY") << StatusTone::warning();
        QTest::newRow("user busy") << QStringLiteral("USER_BUSY") << StatusTone::warning();
        // The match is on the stored spelling. With a blank in place of the underscore the value
        // is not recognised and gets the critical tone, as the failed and rejected calls do.
        QTest::newRow("no answer with a blank") << QStringLiteral("NO ANSWER") << StatusTone::critical();
        QTest::newRow("failed") << QStringLiteral("FAILED") << StatusTone::critical();
        QTest::newRow("rejected") << QStringLiteral("CALL_REJECTED") << StatusTone::critical();
    }
    void dispositions()
    {
        QFETCH(QString, disposition);
        QFETCH(QColor, tone);
        QCOMPARE(ReportsRules::dispositionTone(disposition), tone);
    }

    void callRowTexts()
    {
        CdrRecord out = reportCdr(QStringLiteral("outbound"), QStringLiteral("1002"), QStringLiteral("+15035550187"));
        out.crmContactName = QStringLiteral("Ana");
        out.companyName = QStringLiteral("Northwind");
        // 88 seconds read 01:28 in the subtitle.
        out.billableSec = 88;
        out.cost = 0.0293;
        QCOMPARE(ReportsRules::cdrTitle(out), QStringLiteral("Ana (1002 → +15035550187)"));
        QCOMPARE(ReportsRules::otherParty(out), QStringLiteral("+15035550187"));
        // With no CRM company set the record's own company name is used, and a note count of zero
        // adds nothing to the line.
        QCOMPARE(ReportsRules::cdrSubtitle(out), QStringLiteral("Northwind • 01:28 • $0.0293"));
        out.crmCompany = QStringLiteral("Acme Dental");
        out.noteCount = 1;
        // The CRM company takes precedence over the company name once it is set. The word after
        // the count stays "notes" even for one.
        QCOMPARE(ReportsRules::cdrSubtitle(out), QStringLiteral("Acme Dental • 01:28 • $0.0293 • 1 notes"));

        const CdrRecord in = reportCdr(QStringLiteral("inbound"), QStringLiteral("+15035550187"), QStringLiteral("1002"));
        // Without a contact name the title is just the two numbers, with no brackets.
        QCOMPARE(ReportsRules::cdrTitle(in), QStringLiteral("+15035550187 → 1002"));
        QCOMPARE(ReportsRules::otherParty(in), QStringLiteral("+15035550187"));
        // Only "inbound" exactly is a received call.
        QCOMPARE(ReportsRules::otherParty(reportCdr(QStringLiteral("Inbound"), QStringLiteral("a"), QStringLiteral("b"))), QStringLiteral("b"));
        // The filter "all" lets through a direction that has no filter of its own; any other
        // filter compares the word exactly, capitals included.
        QVERIFY(ReportsRules::matchesDirection(reportCdr(QStringLiteral("internal"), {}, {}), QStringLiteral("all")));
        QVERIFY(!ReportsRules::matchesDirection(reportCdr(QStringLiteral("internal"), {}, {}), QStringLiteral("inbound")));
        QVERIFY(!ReportsRules::matchesDirection(reportCdr(QStringLiteral("Inbound"), {}, {}), QStringLiteral("inbound")));
    }

    void aiSummary_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: no answer
        QTest::addColumn<QString>("sentiment");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("steps");
        // The fallback is made from the call record, so its disposition and length must match
        // those set in aiSummary(): NO_ANSWER and 88 seconds.
        const QString fallback = QStringLiteral("AI call disposition: NO_ANSWER (01:28).");
        QTest::newRow("no answer") << QByteArray() << "NEUTRAL" << fallback << QStringList();
        QTest::newRow("summary wins") << QByteArray(R"({"summary":"S","analysis":"A","sentiment":"positive"})")
                                      << "POSITIVE" << "S" << QStringList();
        QTest::newRow("analysis only") << QByteArray(R"({"analysis":"A"})") << "NEUTRAL" << "A" << QStringList();
        // An answer without any text still supplies its sentiment, while the summary falls back to
        // the call record.
        QTest::newRow("neither") << QByteArray(R"({"sentiment":"negative"})") << "NEGATIVE" << fallback << QStringList();
        // An entry that is a number is shown as text and not skipped.
        QTest::newRow("steps") << QByteArray(R"({"summary":"S","action_items":["Call back",3]})") << "NEUTRAL" << "S"
                               << QStringList{QStringLiteral("• Call back"), QStringLiteral("• 3")};
        QTest::newRow("steps not a list") << QByteArray(R"({"summary":"S","action_items":"Call back"})") << "NEUTRAL"
                                          << "S" << QStringList();
    }
    void aiSummary()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, sentiment);
        QFETCH(QString, summary);
        QFETCH(QStringList, steps);
        CdrRecord r = reportCdr(QStringLiteral("inbound"), QStringLiteral("a"), QStringLiteral("b"));
        r.disposition = QStringLiteral("NO_ANSWER");
        r.billableSec = 88;
        // No answer at all is passed on as an absent value, apart from an object that merely lacks
        // the fields.
        const std::optional<Json> parsed = answer.isEmpty() ? std::nullopt : json::parseObject(answer);
        QCOMPARE(ReportsRules::summarySentiment(parsed), sentiment);
        QCOMPARE(ReportsRules::summaryText(parsed, r), summary);
        QCOMPARE(ReportsRules::summaryNextSteps(parsed), steps);
    }

    void qaPills_data()
    {
        QTest::addColumn<QVariant>("score");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("tone");
        // An invalid QVariant stands for a recording without a score, which differs from a score
        // of 0.
        QTest::newRow("not scored") << QVariant() << "NOT SCORED" << StatusTone::warning();
        // The bounds belong to the better tone: 85 is good, 84 down to 65 a warning, and 64
        // critical.
        QTest::newRow("85") << QVariant(qint64(85)) << "QA 85/100" << StatusTone::good();
        QTest::newRow("84") << QVariant(qint64(84)) << "QA 84/100" << StatusTone::warning();
        QTest::newRow("65") << QVariant(qint64(65)) << "QA 65/100" << StatusTone::warning();
        QTest::newRow("64") << QVariant(qint64(64)) << "QA 64/100" << StatusTone::critical();
    }
    void qaPills()
    {
        QFETCH(QVariant, score);
        QFETCH(QString, text);
        QFETCH(QColor, tone);
        QCOMPARE(ReportsRules::qaPillText(score), text);
        QCOMPARE(ReportsRules::qaScoreTone(score), tone);
    }

    void sentimentAndDirection()
    {
        QCOMPARE(ReportsRules::sentimentColor(QStringLiteral("Positive")), StatusTone::good());
        QCOMPARE(ReportsRules::sentimentColor(QStringLiteral("NEGATIVE")), StatusTone::critical());
        QCOMPARE(ReportsRules::sentimentColor(QStringLiteral("mixed")), StatusTone::info());
        // A missing sentiment gets the same tone as a word that is not recognised.
        QCOMPARE(ReportsRules::sentimentColor(QVariant()), StatusTone::info());
        QVERIFY(ReportsRules::receivedCall(QStringLiteral("inbound")));
        QVERIFY(!ReportsRules::receivedCall(QStringLiteral("Inbound")));
    }

    void speeds()
    {
        double speed = 1.0;
        QStringList shown;
        for (int i = 0; i < 3; ++i) {
            speed = ReportsRules::nextSpeed(speed);
            shown << ReportsRules::speedLabel(speed);
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("1.5x"), QStringLiteral("2.0x"), QStringLiteral("1.0x")}));
        // A speed outside the cycle goes back to normal speed, not to the next higher one.
        QCOMPARE(ReportsRules::nextSpeed(0.75), 1.0);
    }
};

QUORVEX_TEST_MAIN(TestReportsRules)
#include "tst_reports_rules.moc"
