// The money and ratio rules of the billing and voicemail pages, without a window: money as
// typed (read exactly, written as the decimal it was typed as), the summary and card texts,
// the budget's percent, bar and tone, the ledger's amounts and filter, the top-up and
// limits fields; the voicemail list's filter, titles, subtitles, clocks and chip.

#include "models/money.h"
#include "screens/ops/billing_rules.h"
#include "screens/ops/voicemail_rules.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"
#include "widgets/call_row.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace quorvex;

namespace {

// Checks the rule functions behind the billing and voicemail pages by feeding them plain records
// and comparing the exact texts, numbers and tones they return. Three builders supply the records
// with fixed values, and a test varies just the fields its rule depends on, so expected totals
// follow from those constants. Most rules are table-driven: a slot ending in _data fills the rows
// and the slot of the same name runs once per row. Typed money goes through money::parse, and
// money::decimalText writes it for sending. No controller or service is involved, so the tests
// share no state and can run in any order.
TenantBilling tenant(const QString& id, const QString& mode, double spend, double budget)
{
    TenantBilling t;
    t.id = id;
    t.companyName = QStringLiteral("Company ") + id;
    t.domain = id + QStringLiteral(".sip.quorvex.test");
    t.billingMode = mode;
    t.walletBalance = 1250.5;
    t.currentMonthSpend = spend;
    t.monthlyBudgetLimit = budget;
    t.creditLimit = 2500;
    t.dailySpendLimit = 120;
    t.extensionCount = 14;
    t.callCount = 2310;
    return t;
}

// The balance after the entry is fixed and doesn't follow from the amount, so ledger texts can be
// checked without adding anything up.
WalletTransaction walletEntry(const QString& tenantId, double amount)
{
    WalletTransaction e;
    e.tenantId = tenantId;
    e.companyName = QStringLiteral("Company ") + tenantId;
    e.amount = amount;
    e.description = QStringLiteral("Entry");
    e.balanceAfter = 1842.35;
    return e;
}

// Defaults to mailbox 1001, a caller name that differs from the number, and 75 seconds, which
// reads as 1:15.
VoicemailItem voicemail(const QString& id, bool heard, const QString& name = QStringLiteral("Maria Lopez"))
{
    VoicemailItem v;
    v.id = id;
    v.extensionNumber = QStringLiteral("1001");
    v.callerId = QStringLiteral("+13125550142");
    v.callerName = name;
    v.durationSec = 75;
    v.isRead = heard;
    return v;
}

} // namespace

class TestBillingRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedMoneyIsReadExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("cents") << "10.10" << false << true << 10.10;
        QTest::newRow("blanks around") << "  250.00 " << false << true << 250.0;
        QTest::newRow("whole") << "100" << false << true << 100.0;
        QTest::newRow("leading point") << ".5" << false << true << 0.5;
        QTest::newRow("trailing point") << "7." << false << true << 7.0;
        QTest::newRow("four decimals") << "0.0293" << false << true << 0.0293;
        // Four decimals is the finest amount that reads; a fifth is refused rather than rounded
        // away.
        QTest::newRow("five decimals") << "0.00001" << false << false << 0.0;
        // Thirteen digits before the point and two after make fifteen, the number of significant
        // decimal digits a double is sure to keep. One more digit is refused, since it might not
        // come back as typed.
        QTest::newRow("fifteen digits") << "1234567890123.45" << false << true << 1234567890123.45;
        QTest::newRow("sixteen digits") << "12345678901234.56" << false << false << 0.0;
        // Leading zeros carry no precision, so just the three digits of 12.5 count toward the
        // limit of fifteen.
        QTest::newRow("leading zeros do not count") << "000000000000000012.5" << false << true << 12.5;
        QTest::newRow("negative refused") << "-5" << false << false << 0.0;
        QTest::newRow("negative allowed") << "-5.25" << true << true << -5.25;
        QTest::newRow("minus zero") << "-0" << true << true << 0.0;
        QTest::newRow("plus sign") << "+5" << false << false << 0.0;
        // General number parsers may accept these words, so they are refused even with negatives
        // allowed; a NaN or infinity would otherwise spread through sums.
        QTest::newRow("NaN") << "NaN" << true << false << 0.0;
        QTest::newRow("nan") << "nan" << true << false << 0.0;
        QTest::newRow("Infinity") << "Infinity" << true << false << 0.0;
        QTest::newRow("inf") << "-inf" << true << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << false << 0.0;
        QTest::newRow("grouped") << "1,000" << false << false << 0.0;
        QTest::newRow("dollar sign") << "$50" << false << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << false << 0.0;
        QTest::newRow("minus inside") << "5-" << true << false << 0.0;
        QTest::newRow("letters") << "abc" << false << false << 0.0;
        QTest::newRow("empty") << "" << false << false << 0.0;
        QTest::newRow("point alone") << "." << false << false << 0.0;
        // A digit in Unicode's sense, but not an ASCII one, so it is refused.
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0665") << false << false << 0.0;
    }
    void typedMoneyIsReadExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowNegative);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> read = money::parse(text, allowNegative);
        QCOMPARE(bool(read), reads);
        if (reads) {
            QCOMPARE(*read, value);
            // Comparing 0.0 with -0.0 finds them equal, so the sign bit is checked apart: "-0"
            // must read as plain zero, or a minus could show up in front of a zero amount later.
            QVERIFY(!std::signbit(*read) || *read < 0);
        }
    }

    // What travels: the typed decimal, at least two decimals.
    void moneyTravelsAsItsDecimal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        for (const char* text : {"10.10", "0.0293", "250.00", "1234567890123.45", "99.99", "0.01", "5.5"}) {
            QByteArray expected(text);
            // Counts the characters after the point: "5.5" has size 3 and its point at 1, leaving
            // one, so a zero is added to give "5.50". "0.0293" has four and stays as it is.
            if (expected.indexOf('.') >= 0 && expected.size() - expected.indexOf('.') - 1 < 2)
                expected.append('0');
            QTest::newRow(text) << QString::fromLatin1(text) << expected;
        }
        // Added by hand because the loop pads only texts that already have a point.
        QTest::newRow("whole") << "100" << QByteArray("100.00");
        QTest::newRow("negative") << "-12.5" << QByteArray("-12.50");
        QTest::newRow("zero") << "-0" << QByteArray("0.00");
    }
    void moneyTravelsAsItsDecimal()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        // The result of the parse is dereferenced unchecked, so a row added here must be text that
        // parses with negatives allowed.
        QCOMPARE(money::decimalText(*money::parse(typed, true)), sent);
    }

    void requestBodiesKeepTheirOrder()
    {
        // The fields must come out in the order given; sorting by key would put amount before
        // tenant_id. The quotes inside the id are escaped, and the amount is written as a bare
        // JSON number with two decimals, 10.10, not as 10.1 or as a string.
        const QByteArray body =
            money::object({{"tenant_id", Json("t \"1\"")}, {"amount", money::Amount{10.1}}, {"note", Json("x")}});
        const QByteArray expected("{\"tenant_id\":\"t \\\"1\\\"\",\"amount\":10.10,\"note\":\"x\"}");
        QCOMPARE(body, expected);
    }

    void budgetPercentToneAndBar_data()
    {
        QTest::addColumn<double>("spend");
        QTest::addColumn<double>("budget");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QColor>("tone");
        QTest::addColumn<double>("fill");
        // 1800 / 1500 is 1.2: the text shows the overrun as 120.0% while the bar stops at full.
        QTest::newRow("over budget") << 1800.0 << 1500.0 << "$1,800.00 / $1,500.00 (120.0%)" << StatusTone::critical() << 1.0;
        // Seventy percent itself is already a warning; 1049 / 1500 is about 0.6993, shown as
        // 69.9%, and still good.
        QTest::newRow("seventy percent") << 1050.0 << 1500.0 << "$1,050.00 / $1,500.00 (70.0%)" << StatusTone::warning() << 0.7;
        QTest::newRow("just under seventy") << 1049.0 << 1500.0 << "$1,049.00 / $1,500.00 (69.9%)" << StatusTone::good()
                                            << 1049.0 / 1500.0;
        // The critical tone likewise starts at exactly 0.9, well before the budget is spent.
        QTest::newRow("ninety percent") << 900.0 << 1000.0 << "$900.00 / $1,000.00 (90.0%)" << StatusTone::critical() << 0.9;
        // Without a positive budget there is nothing to divide by, so the ratio is 0 and the tone
        // stays good whatever was spent.
        QTest::newRow("no budget") << 120.0 << 0.0 << "$120.00 / $0.00 (0.0%)" << StatusTone::good() << 0.0;
        QTest::newRow("negative budget") << 120.0 << -5.0 << "$120.00 / $-5.00 (0.0%)" << StatusTone::good() << 0.0;
        // The ratio would be 3.0 but is capped at 1.5, so the text never reads above 150.0% and
        // the bar is full.
        QTest::newRow("held at 150") << 3000.0 << 1000.0 << "$3,000.00 / $1,000.00 (150.0%)" << StatusTone::critical() << 1.0;
    }
    void budgetPercentToneAndBar()
    {
        QFETCH(double, spend);
        QFETCH(double, budget);
        QFETCH(QString, line);
        QFETCH(QColor, tone);
        QFETCH(double, fill);
        const TenantBilling t = tenant(QStringLiteral("t1"), QStringLiteral("prepaid"), spend, budget);
        QCOMPARE(BillingRules::budgetLine(t), line);
        // Tone and bar both take the record's own ratio, so the cap and the missing-budget case
        // are tested together with the thresholds.
        QCOMPARE(BillingRules::budgetTone(t.budgetUsageRatio()), tone);
        QCOMPARE(BillingRules::budgetFill(t.budgetUsageRatio()), fill);
    }

    void summaryCountsEveryTenantAndTheChipsFilterTheCards()
    {
        // Tenant b writes its mode with a capital, so the counts and the filter must ignore case;
        // tenant c has neither spend nor budget but still counts as a plan.
        const QList<TenantBilling> tenants{tenant(QStringLiteral("a"), QStringLiteral("prepaid"), 642.5, 1500),
                                           tenant(QStringLiteral("b"), QStringLiteral("Postpaid"), 598.2, 800),
                                           tenant(QStringLiteral("c"), QStringLiteral("prepaid"), 0, 0)};
        // Three wallets of 1250.50 make 3751.50. Below, the spend 642.5 + 598.2 + 0 is 1240.7,
        // shown rounded to whole dollars as $1,241, against budgets of 1500 + 800 + 0.
        QCOMPARE(BillingRules::liquidity(tenants), QStringLiteral("$3,751.50"));
        QCOMPARE(BillingRules::spendOverAllocated(tenants), QStringLiteral("$1,241 / $2,300"));
        QCOMPARE(BillingRules::activePlans(tenants), QStringLiteral("2 Prepaid \u2022 1 Postpaid"));
        // An empty list gives zero totals in the same formats rather than blank texts.
        QCOMPARE(BillingRules::liquidity({}), QStringLiteral("$0.00"));
        QCOMPARE(BillingRules::spendOverAllocated({}), QStringLiteral("$0 / $0"));
        QCOMPARE(BillingRules::activePlans({}), QStringLiteral("0 Prepaid \u2022 0 Postpaid"));

        QCOMPARE(BillingRules::filterTenants(tenants, QStringLiteral("ALL")).size(), 3);
        const QList<TenantBilling> postpaid = BillingRules::filterTenants(tenants, QStringLiteral("POSTPAID"));
        QCOMPARE(postpaid.size(), 1);
        QCOMPARE(postpaid[0].id, QStringLiteral("b"));
        QCOMPARE(BillingRules::filterTenants(tenants, QStringLiteral("PREPAID")).size(), 2);

        const TenantBilling t = tenants[1];
        // The record count is written without a thousands separator, unlike the money beside it.
        QCOMPARE(BillingRules::tenantSubtitle(t), QStringLiteral("b.sip.quorvex.test \u2022 14 Exts \u2022 2310 CDRs"));
        QCOMPARE(BillingRules::walletText(t), QStringLiteral("$1,250.50"));
        QCOMPARE(BillingRules::creditText(t), QStringLiteral("$2,500"));
        QCOMPARE(BillingRules::dailyCapText(t), QStringLiteral("$120/d"));
        QVERIFY(BillingRules::isPostpaid(t));
        QVERIFY(!BillingRules::isPostpaid(tenants[0]));
    }

    // Below one unit four decimals; one sign, written once.
    void ledgerAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("credit") << 25.0 << "+$25.00";
        QTest::newRow("large credit") << 1000.0 << "+$1,000.00";
        // Zero is below one unit, so it takes four decimals, and it carries the plus sign of a
        // credit. Minus zero must look the same.
        QTest::newRow("zero") << 0.0 << "+$0.0000";
        QTest::newRow("minus zero") << -0.0 << "+$0.0000";
        // A charge has its minus after the dollar sign, while a credit has its plus before it.
        QTest::newRow("small charge") << -0.0293 << "$-0.0293";
        QTest::newRow("small credit") << 0.5 << "+$0.5000";
        QTest::newRow("charge") << -12.5 << "$-12.50";
        // One unit exactly is no longer a small amount, so it drops to two decimals.
        QTest::newRow("charge of one") << -1.0 << "$-1.00";
        // The digits round to zero, yet the minus stays, so a tiny charge isn't taken for a
        // credit.
        QTest::newRow("tiny charge") << -0.00001 << "$-0.0000";
    }
    // Mend: a hundred thousand wallets of 1e308 summed to infinity. An amount that is no
    // amount (held as NaN by the records) is left out of the sums and shown as unavailable.
    void moneyThatIsNoAmountIsNotSummed()
    {
        // Spend and wallet are both NaN, but the budget is a real 1500, so this tenant still adds
        // to the allocated side.
        TenantBilling unknown = tenant(QStringLiteral("x"), QStringLiteral("prepaid"), std::nan(""), 1500);
        unknown.walletBalance = std::nan("");
        const QList<TenantBilling> tenants{tenant(QStringLiteral("a"), QStringLiteral("prepaid"), 642.5, 1500), unknown};
        QCOMPARE(BillingRules::liquidity(tenants), QStringLiteral("$1,250.50"));
        // Just the spend of 642.5 is summed and rounds up to $643, while both budgets count: 1500
        // + 1500.
        QCOMPARE(BillingRules::spendOverAllocated(tenants), QStringLiteral("$643 / $3,000"));
        QCOMPARE(BillingRules::walletText(unknown), QStringLiteral("Unavailable"));
        // A ratio from a NaN spend is taken as 0, so the percent stays a number while the spend
        // reads as unavailable.
        QCOMPARE(BillingRules::budgetLine(unknown), QStringLiteral("Unavailable / $1,500.00 (0.0%)"));
        QCOMPARE(BillingRules::ledgerAmount(std::nan("")), QStringLiteral("Unavailable"));
    }

    void ledgerAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(BillingRules::ledgerAmount(amount), text);
        // Counts both signs together: a second minus from the number's own formatting, or a plus
        // beside a minus, would make two.
        QCOMPARE(BillingRules::ledgerAmount(amount).count(QLatin1Char('-')) + BillingRules::ledgerAmount(amount).count(QLatin1Char('+')), 1);
    }

    void ledgerTextsAndFilter()
    {
        const QList<WalletTransaction> all{walletEntry(QStringLiteral("a"), 25), walletEntry(QStringLiteral("b"), -0.0293),
                                           walletEntry(QStringLiteral("a"), -3)};
        // An empty tenant id means no filter, so all three entries stay.
        QCOMPARE(BillingRules::ledgerFor(all, QString()).size(), 3);
        const QList<WalletTransaction> a = BillingRules::ledgerFor(all, QStringLiteral("a"));
        QCOMPARE(a.size(), 2);
        // The filter keeps the entries in their given order, so the charge of 3 comes after the
        // credit of 25.
        QCOMPARE(a[1].amount, -3.0);
        QVERIFY(BillingRules::ledgerFor(all, QStringLiteral("zz")).isEmpty());
        QCOMPARE(BillingRules::ledgerTitle(QString()), QStringLiteral("Global Wallet Transaction Ledger"));
        QCOMPARE(BillingRules::ledgerTitle(QStringLiteral("Harbor View")), QStringLiteral("Ledger \u2022 Harbor View"));
        QCOMPARE(BillingRules::entriesPill(3), QStringLiteral("3 ENTRIES"));
        QCOMPARE(BillingRules::ledgerSubtitle(all[0]), QStringLiteral("Company a \u2022 Bal: $1,842.35"));
    }

    void topUpAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("chip") << "250.00" << true;
        QTest::newRow("cents") << "10.10" << true;
        QTest::newRow("one cent") << "0.01" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("zero cents") << "0.00" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("NaN") << "NaN" << false;
        QTest::newRow("Infinity") << "Infinity" << false;
        QTest::newRow("letters") << "ten" << false;
        // Stricter than money::parse, which reads up to four decimals: a top-up is in whole cents.
        QTest::newRow("third decimal") << "10.005" << false;
        QTest::newRow("below ten trillion") << "9999999999999.99" << true;
        // Has fourteen digits, so the limit of fifteen would let it through; it is refused for its
        // size, as the amount must stay below ten trillion.
        QTest::newRow("ten trillion") << "10000000000000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void topUpAmounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(bool(BillingRules::topUpAmount(text)), accepted);
        // The amount and its problem text must agree: a problem shows exactly when no amount is
        // returned. One text covers all the refusals.
        QCOMPARE(BillingRules::topUpProblem(text).isEmpty(), accepted);
        if (!accepted)
            QCOMPARE(BillingRules::topUpProblem(text), QStringLiteral("Enter an amount above zero, such as 250.00."));
    }

    void topUpAndLimitsTexts()
    {
        const TenantBilling t = tenant(QStringLiteral("t1"), QStringLiteral("prepaid"), 10, 100);
        QCOMPARE(BillingRules::topUpSubtitle(t), QStringLiteral("Company t1 \u2022 Current Balance: $1,250.50"));
        QCOMPARE(BillingRules::authorizeReason(10.1, QStringLiteral("Harbor View")),
                 QStringLiteral("Authorize wallet credit of $10.10 for Harbor View"));
        QCOMPARE(BillingRules::limitsSubtitle(t), QStringLiteral("Company t1 (t1.sip.quorvex.test)"));
        // The chips are written as the field's text, without grouping, because "1,000" is refused
        // when read back. fieldText follows the same form.
        QCOMPARE(BillingRules::amountChips(), QStringList({"50.00", "100.00", "250.00", "500.00", "1000.00"}));
        QCOMPARE(BillingRules::creditHelp(QStringLiteral("prepaid")),
                 QStringLiteral("Prepaid accounts enforce $0 overdraft unless switched to Postpaid"));
        QCOMPARE(BillingRules::creditHelp(QStringLiteral("postpaid")),
                 QStringLiteral("Maximum postpaid invoice credit line before call throttling"));
        QCOMPARE(BillingRules::fieldText(2500), QStringLiteral("2500.00"));
        // 0.125 is held exactly in binary, so this is a true tie and shows that halves round up
        // here.
        QCOMPARE(BillingRules::fieldText(0.125), QStringLiteral("0.13"));
    }

    void limitsReadAsTypedOrTheirDefault_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("typed") << "1200.50" << 1200.5;
        // A typed zero is a value in its own right and isn't replaced by the default.
        QTest::newRow("zero") << "0" << 0.0;
        // Unlike a top-up, a limit keeps its minus sign; this rule doesn't check the range.
        QTest::newRow("negative as typed") << "-50" << -50.0;
        QTest::newRow("letters take the default") << "lots" << 1000.0;
        QTest::newRow("NaN takes the default") << "NaN" << 1000.0;
        QTest::newRow("Infinity takes the default") << "Infinity" << 1000.0;
        QTest::newRow("empty takes the default") << "" << 1000.0;
    }
    void limitsReadAsTypedOrTheirDefault()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // The default of 1000 comes from the caller and is used when the text can't be read as
        // money.
        QCOMPARE(BillingRules::limitValue(text, 1000), value);
    }

    void switchingToPostpaidFillsAnEmptyCredit_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("after");
        // A credit that is zero, negative or unreadable is replaced by 2500.00 when the mode
        // becomes postpaid; one above zero is the user's own and stays.
        QTest::newRow("zero") << "postpaid" << "0.00" << "2500.00";
        QTest::newRow("letters") << "postpaid" << "none" << "2500.00";
        QTest::newRow("negative") << "postpaid" << "-1" << "2500.00";
        QTest::newRow("a credit stays") << "postpaid" << "1200.00" << "1200.00";
        // Switching to prepaid changes nothing, not even a zero credit.
        QTest::newRow("prepaid leaves it") << "prepaid" << "0.00" << "0.00";
    }
    void switchingToPostpaidFillsAnEmptyCredit()
    {
        QFETCH(QString, mode);
        QFETCH(QString, credit);
        QFETCH(QString, after);
        QCOMPARE(BillingRules::creditAfterModeChange(mode, credit), after);
    }

    // --- voicemail -----------------------------------------------------------------------

    void newFilterKeepsTheOpenedMessage()
    {
        // Messages a and d are unheard, b and c are heard, so the filter for new ones leaves a and
        // d.
        const QList<VoicemailItem> all{voicemail(QStringLiteral("a"), false), voicemail(QStringLiteral("b"), true),
                                       voicemail(QStringLiteral("c"), true), voicemail(QStringLiteral("d"), false)};
        QCOMPARE(VoicemailRules::shownMessages(all, false, QString()).size(), 4);
        QList<VoicemailItem> shown = VoicemailRules::shownMessages(all, true, QString());
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].id, QStringLiteral("d"));
        // The opened message c stays although it is heard, otherwise it would vanish from under
        // the user once played. The result is a, c, d, in the list's own order.
        shown = VoicemailRules::shownMessages(all, true, QStringLiteral("c"));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].id, QStringLiteral("c")); // in its place
    }

    void titlesAndSubtitles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("ownName");
        QTest::addColumn<QString>("subtitle");
        // The mailbox is the viewer's own, 1001, so the subtitle leaves it out; a message for
        // another mailbox ends with "for 1004".
        QTest::newRow("named, own mailbox") << "Maria Lopez" << "1001" << "2026-03-02T09:15:00" << "Maria Lopez" << true
                                            << QString::fromUtf8("09:15 \u00b7 1:15");
        // A name that merely repeats the number doesn't count as a name of its own. With no
        // creation time the subtitle starts at the duration, without a stray separator.
        QTest::newRow("name is the number") << "+13125550142" << "1001" << "" << "+13125550142" << false << "1:15";
        QTest::newRow("no name, other mailbox") << "" << "1004" << "" << "+13125550142" << false
                                                << QString::fromUtf8("1:15 \u00b7 for 1004");
    }
    void titlesAndSubtitles()
    {
        QFETCH(QString, name);
        QFETCH(QString, mailbox);
        QFETCH(QString, createdAt);
        QFETCH(QString, title);
        QFETCH(bool, ownName);
        QFETCH(QString, subtitle);
        VoicemailItem v = voicemail(QStringLiteral("a"), false, name);
        v.extensionNumber = mailbox;
        v.createdAt = createdAt;
        QCOMPARE(VoicemailRules::title(v), title);
        QCOMPARE(VoicemailRules::hasOwnName(v), ownName);
        // Fixed on the same day as the dated message, so the result doesn't depend on when the
        // test runs.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T18:00:00"), Qt::ISODate);
        QString expected = subtitle;
        if (!createdAt.isEmpty()) // the time of day in the system's own clock format
            expected.replace(QStringLiteral("09:15"), CallRowRules::friendlyWhen(createdAt, now));
        QCOMPARE(VoicemailRules::subtitle(v, QStringLiteral("1001"), now), expected);
    }

    void clocksAndChip_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("clock");
        QTest::newRow("0:15") << qint64(15) << "0:15";
        QTest::newRow("1:05") << qint64(65) << "1:05";
        QTest::newRow("1:15") << qint64(75) << "1:15";
        QTest::newRow("12:00") << qint64(720) << "12:00";
        // Minutes aren't carried into hours: 3661 seconds is 61 × 60 + 1, so 61:01.
        QTest::newRow("an hour stays minutes") << qint64(3661) << "61:01";
        // A negative position is held at 0:00.
        QTest::newRow("below zero") << qint64(-4) << "0:00";
    }
    void clocksAndChip()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, clock);
        QCOMPARE(VoicemailRules::clock(seconds), clock);
        // Milliseconds are cut off, not rounded: 75 seconds become 75999 ms and must still read
        // 1:15. For -4 this gives -3001 ms, which is still below zero.
        QCOMPARE(VoicemailRules::clockMs(seconds * 1000 + 999), clock);
        QCOMPARE(VoicemailRules::newChipLabel(0), QStringLiteral("New"));
        QCOMPARE(VoicemailRules::newChipLabel(3), QStringLiteral("New (3)"));
        QCOMPARE(VoicemailRules::emptyTitle(true), QStringLiteral("No new voicemail"));
        QCOMPARE(VoicemailRules::emptyBody(true), QStringLiteral("You've listened to everything."));
        QCOMPARE(VoicemailRules::emptyTitle(false), QStringLiteral("No voicemail yet"));
        QCOMPARE(VoicemailRules::emptyBody(false), QStringLiteral("Messages callers leave for you show up here."));
    }
};

QUORVEX_TEST_MAIN(TestBillingRules)
#include "tst_billing_rules.moc"
