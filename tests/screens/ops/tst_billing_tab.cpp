// The billing page over the real controller and the fake service, driven as a user would:
// the summary over every tenant, the chips that filter the cards, a card's limits and budget,
// the top-up sheet (what it sends, a refused amount, a cancelled verification, the service's
// answer as the notice), the ledger sheets, and the super administrator's allocation with
// the body it sends; a tenant administrator sees no allocation.

#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "screens/ops/allocate_limits_sheet_state.h"
#include "screens/ops/billing_tab_state.h"
#include "screens/ops/wallet_top_up_sheet_state.h"
#include "screens/ops/ops_page_harness.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QTest>

#include <algorithm>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// The paths serve twice, to register the fake service's answers and to look up what was sent, so a
// path here must match the one the controller calls. The two billing paths of the allocation test
// are written out there, as they carry the tenant id.
const QString kTenants = QStringLiteral("/api/tenants");
const QString kLedger = QStringLiteral("/api/wallet/transactions");
const QString kTopUp = QStringLiteral("/api/wallet/topup");

// Builds one tenant as the service would answer it. The id becomes both the start of the domain
// and the end of the card's name in the page, so "t_harbor" is found as tenantCard_t_harbor.
Json tenantJson(const char* id, const char* name, const char* mode, double wallet, double spend, double budget)
{
    // The mode is made a std::string so that == compares the text; two const char* would compare
    // addresses. A postpaid tenant gets a credit limit of 5000 and any other mode 0, which is why
    // the prepaid cards start without credit.
    return Json{{"id", id},
                {"company_name", name},
                {"domain", std::string(id) + ".sip.quorvex.test"},
                {"billing_mode", mode},
                {"wallet_balance", wallet},
                {"current_month_spend", spend},
                {"monthly_budget_limit", budget},
                {"credit_limit", std::string(mode) == "postpaid" ? 5000 : 0},
                {"daily_spend_limit", 150},
                {"extension_count", 12},
                {"call_count", 840}};
}

// The order is relied on: the name lists are compared in it, and the top-up test changes the
// wallet of element 2, Cedar. The figures are chosen for the budget states too: one tenant over
// budget, one below it, and one with no spend and no budget.
Json tenantsAnswer()
{
    return Json::array({tenantJson("t_harbor", "Harbor View Dental", "prepaid", 1250.5, 1800, 1500),
                        tenantJson("t_north", "Northwind Logistics", "postpaid", 80, 1050, 1500),
                        tenantJson("t_cedar", "Cedar & Co", "prepaid", 15.25, 0, 0)});
}

// One credit, one call charge below a cent and one zero amount, so each way of writing an amount
// appears once. Harbor has two rows, Northwind one and Cedar none, which gives the single-tenant
// ledger both a filtered and an empty case.
Json ledgerAnswer()
{
    const auto row = [](const char* tenant, const char* company, double amount, const char* text, double after) {
        return Json{{"tenant_id", tenant}, {"company_name", company}, {"amount", amount}, {"description", text},
                    {"balance_after", after}};
    };
    return Json::array({row("t_harbor", "Harbor View Dental", 250, "Enterprise SIP Wallet Credit", 1250.5),
                        row("t_north", "Northwind Logistics", -0.0293, "Call to +44 20 7946 0958", 80),
                        row("t_harbor", "Harbor View Dental", 0, "Rate adjustment", 1000.5)});
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each data row, so the tests
// share no page, sign-in or recorded requests through these members. A test signs in first and
// then shows the page, since the role decides whether the allocation is offered.
class TestBillingTab : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Built from the fixture, so it has to be created after f.setUp and released before
    // f.tearDown. A pointer makes that order explicit, where a plain member would live as long as
    // the test object.
    std::unique_ptr<OpsPageHarness> h;

    // These short forwards keep the tests readable. They dereference h without a check, so they
    // may be used only between init and cleanup.
    void signIn(const QString& role) { h->signIn(role); }
    bool show() { return h->show(QStringLiteral("screens/ops/BillingTab.qml"), QStringLiteral("billingTab")); }
    // Null until a page has been shown, and also null if the page's "billing" property holds
    // another type. The tests call it after show has succeeded and dereference the result
    // directly.
    BillingTabState* state() const { return h->page ? qvariant_cast<BillingTabState*>(h->page->property("billing")) : nullptr; }
    QQuickItem* item(const QString& name) const { return h->item(name); }
    QString text(const QString& name) const { return h->text(name); }
    QString textIn(const QString& scope, const QString& name) const { return h->textIn(scope, name); }
    QQuickItem* childIn(const QString& scope, const QString& name) const { return h->childIn(scope, name); }
    bool click(QQuickItem* i) { return h->click(i); }
    bool click(const QString& name) { return h->click(name); }
    QObject* popup(const QString& name) const { return h->popup(name); }
    bool popupOpen(const QString& name) const { return h->popupOpen(name); }
    QString noticeShown() const { return h->noticeShown(); }
    // The body as the bytes that were sent. Use this where the spelling of a number matters, since
    // 10.10 and 10.1 are the same once parsed.
    QByteArray lastRawBody(const QByteArray& method, const QString& path) const { return h->lastBody(method, path); }
    // The body as parsed JSON, for checks on values. A body that does not parse gives a null Json,
    // so the comparison in the test fails instead of the helper.
    Json lastBody(const QByteArray& method, const QString& path) const
    {
        return json::parse(h->lastBody(method, path)).value_or(Json());
    }
    // Reads the names from the items on screen and not from the model, so a comparison covers the
    // filter, the order and the cards together.
    QStringList shownNames() const
    {
        QStringList names;
        for (QQuickItem* i : h->shown(QStringLiteral("tenantName")))
            names << i->property("text").toString();
        return names;
    }
    // What a user types over the field's text.
    void replaceText(const QString& field, const QString& typed)
    {
        // The field's name plus "Input" is the inner text item, while errorText and helpText sit
        // on the field itself. Setting the property replaces the whole text without key events, so
        // a sheet that clears its error on typing has to react to the text changing. QVERIFY
        // leaves this helper, not the calling test.
        QQuickItem* input = item(field + QStringLiteral("Input"));
        QVERIFY(input);
        input->setProperty("text", typed);
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because the harness is built on it.
        f.setUp(this);
        h = std::make_unique<OpsPageHarness>(f);
        // Default answers for each test. A test that needs other data registers the same method
        // and path again, and the later answer is the one used from then on.
        f.service->on("GET", kTenants, Reply::json(tenantsAnswer()));
        f.service->on("GET", kLedger, Reply::json(ledgerAnswer()));
    }
    void cleanup()
    {
        // The page goes before the fixture that it was built on; the other order would leave the
        // harness holding a fixture already torn down.
        h.reset();
        f.tearDown();
    }

    // The totals count every tenant; the chips filter only the cards.
    void summaryCardsAndFilter()
    {
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        // The cards appear after the service has answered, so this comparison retries. Once it
        // passes, the tenants are loaded and the plain comparisons below need no waiting.
        QTRY_COMPARE(shownNames(), QStringList({"Harbor View Dental", "Northwind Logistics", "Cedar & Co"}));
        // 1250.50 + 80 + 15.25 = 1345.75, over prepaid and postpaid wallets alike.
        QCOMPARE(text(QStringLiteral("billingLiquidityValue")), QStringLiteral("$1,345.75"));
        // Spend is 1800 + 1050 + 0 = 2850 and budget is 1500 + 1500 + 0 = 3000. The totals are
        // written without cents here, unlike the liquidity above.
        QCOMPARE(text(QStringLiteral("billingSpendValue")), QStringLiteral("$2,850 / $3,000"));
        QCOMPARE(text(QStringLiteral("billingPlansValue")), QStringLiteral("2 Prepaid \u2022 1 Postpaid"));
        QCOMPARE(item(QStringLiteral("billingRealtimePill"))->property("label").toString(),
                 QStringLiteral("REAL-TIME RATING & LEDGER"));

        // The first card: over budget, held at a full bar in the critical tone.
        QCOMPARE(textIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantSubtitle")),
                 QStringLiteral("t_harbor.sip.quorvex.test \u2022 12 Exts \u2022 840 CDRs"));
        QCOMPARE(textIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantWalletValue")), QStringLiteral("$1,250.50"));
        QCOMPARE(textIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantCreditValue")), QStringLiteral("$0"));
        QCOMPARE(textIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantDailyCapValue")), QStringLiteral("$150/d"));
        // 1800 / 1500 is 120.0%. The text keeps the true share, while the bar below stops at its
        // full width.
        QCOMPARE(textIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantBudget")),
                 QStringLiteral("$1,800.00 / $1,500.00 (120.0%)"));
        QCOMPARE(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantBudget"))->property("color").value<QColor>(),
                 StatusTone::critical());
        QQuickItem* bar = childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantBudgetBar"));
        QCOMPARE(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantBudgetFill"))->width(), bar->width());
        QCOMPARE(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantMode"))->property("label").toString(),
                 QStringLiteral("PREPAID"));
        QCOMPARE(childIn(QStringLiteral("tenantCard_t_north"), QStringLiteral("tenantMode"))->property("tone").value<QColor>(),
                 StatusTone::accent());
        // 1050 / 1500 is 70%, which is under budget but already in the warning tone.
        QCOMPARE(childIn(QStringLiteral("tenantCard_t_north"), QStringLiteral("tenantBudget"))->property("color").value<QColor>(),
                 StatusTone::warning());
        // A budget of zero has to give 0.0%, not the result of dividing zero by zero.
        QCOMPARE(textIn(QStringLiteral("tenantCard_t_cedar"), QStringLiteral("tenantBudget")),
                 QStringLiteral("$0.00 / $0.00 (0.0%)"));
        // A tenant administrator allocates nothing.
        QVERIFY(!childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantAllocate"))->isVisible());

        QVERIFY(click(QStringLiteral("billingFilter_POSTPAID")));
        QTRY_COMPARE(state()->billingModeFilter(), QStringLiteral("POSTPAID"));
        // The model is checked apart from the cards, so a failure shows whether the filter or the
        // drawing of the list is at fault.
        QTRY_COMPARE(state()->tenants()->count(), 1);
        QTRY_COMPARE(shownNames(), QStringList({"Northwind Logistics"}));
        QCOMPARE(text(QStringLiteral("billingLiquidityValue")), QStringLiteral("$1,345.75")); // totals keep all
        QVERIFY(click(QStringLiteral("billingFilter_POSTPAID"))); // the selected chip stays selected
        QCOMPARE(state()->billingModeFilter(), QStringLiteral("POSTPAID"));
        QVERIFY(click(QStringLiteral("billingFilter_PREPAID")));
        // The prepaid cards keep the order of the service's answer, with Northwind left out
        // between them.
        QTRY_COMPARE(shownNames(), QStringList({"Harbor View Dental", "Cedar & Co"}));
        QVERIFY(click(QStringLiteral("billingFilter_ALL")));
        QTRY_COMPARE(shownNames().size(), 3);
    }

    void noTenantsShowZeroTotalsAndNoCards()
    {
        // Registered before the sign-in, so that the first load already gets the empty list.
        f.service->on("GET", kTenants, Reply::json(Json::array()));
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        // With no tenants there is no card to wait for, so a drawn frame is awaited before the
        // plain comparisons.
        QVERIFY(waitForFrame(h->window));
        QCOMPARE(text(QStringLiteral("billingLiquidityValue")), QStringLiteral("$0.00"));
        QCOMPARE(text(QStringLiteral("billingSpendValue")), QStringLiteral("$0 / $0"));
        QCOMPARE(text(QStringLiteral("billingPlansValue")), QStringLiteral("0 Prepaid \u2022 0 Postpaid"));
        // No company, no card made.
        QVERIFY(h->absent(QStringLiteral("tenantName")));
        // The chips stay when there is nothing to filter.
        QVERIFY(item(QStringLiteral("billingFilter_ALL"))->isVisible());
    }

    // What is typed goes as typed; the notice is the controller's text, and the card shows
    // the balance the service reports afterwards.
    void topUpSendsTheTypedAmount()
    {
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        QTRY_VERIFY(item(QStringLiteral("tenantCard_t_cedar")));
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_cedar"), QStringLiteral("tenantTopUp"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("walletTopUpSheet")));
        // The sheet opens with an amount and a note filled in; later tests confirm without typing
        // and depend on these defaults.
        QCOMPARE(text(QStringLiteral("topUpAmountInput")), QStringLiteral("250.00"));
        QCOMPARE(text(QStringLiteral("topUpNoteInput")), QStringLiteral("Enterprise SIP Wallet Credit"));
        // The amount is part of the chip's name, and pressing the chip replaces the text in the
        // field. The typed 10.10 then replaces that in turn.
        QVERIFY(click(QStringLiteral("topUpChip_50.00")));
        QCOMPARE(text(QStringLiteral("topUpAmountInput")), QStringLiteral("50.00"));
        replaceText(QStringLiteral("topUpAmount"), QStringLiteral("10.10"));
        // The spaces around the note are there to be trimmed; the body below carries "Card 4421".
        replaceText(QStringLiteral("topUpNote"), QStringLiteral("  Card 4421  "));

        // Cedar's wallet after the credit: 15.25 + 10.10 = 25.35. The new list is registered
        // before the press, so a reload that follows the top-up already finds it.
        Json after = tenantsAnswer();
        after[2]["wallet_balance"] = 25.35;
        f.service->on("GET", kTenants, Reply::json(after));
        f.service->on("POST", kTopUp, Reply::json(Json{{"ok", true}, {"amount", 10.1}, {"wallet_balance", 25.35}}));
        QVERIFY(click(QStringLiteral("topUpConfirm")));
        QTRY_VERIFY(!popupOpen(QStringLiteral("walletTopUpSheet")));
        // Compared as bytes because the amount must leave as 10.10, as typed. A number passed
        // through a double would be written as 10.1, and a parsed comparison could not tell them
        // apart.
        QCOMPARE(lastRawBody("POST", kTopUp),
                 QByteArray(R"({"tenant_id":"t_cedar","amount":10.10,"description":"Card 4421"})"));
        QTRY_COMPARE(noticeShown(), QStringLiteral("Credited $10.10 to the wallet."));
        QTRY_COMPARE(textIn(QStringLiteral("tenantCard_t_cedar"), QStringLiteral("tenantWalletValue")), QStringLiteral("$25.35"));
    }

    // Mend: what is no amount above zero is refused in the field, and nothing is sent.
    void refusedAmountsSendNothing_data()
    {
        // Each row runs the test of the same name without _data as a run of its own, with a fresh
        // fixture and page.
        QTest::addColumn<QString>("typed");
        // NaN and Infinity are separate cases: every ordered comparison with NaN is false, so a
        // check for "zero or less" lets it through, and Infinity really is above zero. Neither is
        // caught by the rule that stops -25 and 0.
        QTest::newRow("NaN") << "NaN";
        QTest::newRow("Infinity") << "Infinity";
        QTest::newRow("negative") << "-25";
        QTest::newRow("zero") << "0";
        QTest::newRow("letters") << "fifty";
    }
    void refusedAmountsSendNothing()
    {
        QFETCH(QString, typed);
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        QTRY_VERIFY(item(QStringLiteral("tenantCard_t_harbor")));
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantTopUp"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("walletTopUpSheet")));
        replaceText(QStringLiteral("topUpAmount"), typed);
        QVERIFY(click(QStringLiteral("topUpConfirm")));
        // Compared without retrying, as the refusal is made in the sheet during the press and
        // waits for no answer.
        QCOMPARE(item(QStringLiteral("topUpAmount"))->property("errorText").toString(),
                 QStringLiteral("Enter an amount above zero, such as 250.00."));
        QVERIFY(popupOpen(QStringLiteral("walletTopUpSheet")));
        // A count of zero proves little straight after the press. The round trip gives a request
        // sent by mistake the time to arrive before the count is read.
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("POST", kTopUp), 0);
        // Typing again clears the message until the next press.
        replaceText(QStringLiteral("topUpAmount"), QStringLiteral("5"));
        QCOMPARE(item(QStringLiteral("topUpAmount"))->property("errorText").toString(), QString());
    }

    void cancelledVerificationKeepsTheSheet()
    {
        // The order matters: the preference is stored before the controller initializes, so that
        // it is in force when the top-up asks for verification. The fake verification is set to
        // fail, and the splash minimum is zero so that initialize does not wait for it.
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_sensitive"), true);
        f.auth->passes = false;
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        QCoro::waitFor(f.controller->initialize());
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        QTRY_VERIFY(item(QStringLiteral("tenantCard_t_harbor")));
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantTopUp"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("walletTopUpSheet")));
        QVERIFY(click(QStringLiteral("topUpConfirm")));
        QTRY_COMPARE(noticeShown(), QStringLiteral("Biometric verification cancelled \u2014 wallet top-up aborted."));
        // value(0) gives an empty string if verification was not asked for, so the comparison
        // fails cleanly where an index would be out of range. The reason names both the amount and
        // the tenant.
        QCOMPARE(f.auth->reasons.value(0), QStringLiteral("Authorize wallet credit of $250.00 for Harbor View Dental"));
        // Unlike an answer of refusal from the service, a cancelled verification leaves the sheet
        // open, so the user can press again without retyping.
        QVERIFY(popupOpen(QStringLiteral("walletTopUpSheet")));
        QCOMPARE(f.service->countOf("POST", kTopUp), 0);
    }

    // A refused top-up closes the sheet with the service's text.
    void refusedTopUpShowsTheServicesText()
    {
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        QTRY_VERIFY(item(QStringLiteral("tenantCard_t_harbor")));
        f.service->on("POST", kTopUp, Reply::json(402, Json{{"error", "Card declined"}}));
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantTopUp"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("walletTopUpSheet")));
        QVERIFY(click(QStringLiteral("topUpConfirm")));
        QTRY_VERIFY(!popupOpen(QStringLiteral("walletTopUpSheet")));
        QTRY_COMPARE(noticeShown(), QStringLiteral("Card declined"));
        // The untouched default of 250.00 was sent. Parsing makes it a double, which is dumped as
        // 250.0, so this checks the value and not its spelling.
        QCOMPARE(lastBody("POST", kTopUp)["amount"].dump(), std::string("250.0"));
    }

    void ledgerSheets()
    {
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        QTRY_VERIFY(item(QStringLiteral("tenantCard_t_harbor")));
        QVERIFY(click(QStringLiteral("billingLedgerSheet")));
        QTRY_VERIFY(popupOpen(QStringLiteral("walletLedgerSheet")));
        // The sheet opens before its rows are known to be there, so the count is retried.
        QTRY_COMPARE(findItems(h->window, QStringLiteral("ledgerRow")).size(), 3);
        QCOMPARE(item(QStringLiteral("ledgerEntries"))->property("label").toString(), QStringLiteral("3 ENTRIES"));
        QStringList amounts;
        QList<QQuickItem*> rows = findItems(h->window, QStringLiteral("ledgerAmount"));
        // The order in which items are found need not be the order on screen, so the rows are
        // sorted by their height in the scene, top first. The indexes used below depend on it.
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
        for (QQuickItem* amount : rows)
            amounts << amount->property("text").toString();
        // The credit of 250 has two decimals, while -0.0293 and 0 have four, so that a charge
        // below a cent does not read as zero. A credit puts its plus before the dollar sign and a
        // debit its minus after it.
        QCOMPARE(amounts, QStringList({"+$250.00", "$-0.0293", "+$0.0000"}));
        QCOMPARE(rows[1]->property("color").value<QColor>(), PbxPalette::of(false).text());
        // Zero counts as a credit: it gets the plus sign and the good tone, while the debit above
        // keeps the ordinary text colour.
        QCOMPARE(rows[2]->property("color").value<QColor>(), StatusTone::good());
        pressKey(h->window, Qt::Key_Escape);
        // Waits until the popup is gone, not merely closed, because the next step opens a sheet of
        // the same name and would otherwise find the old one.
        QTRY_VERIFY(!popup(QStringLiteral("walletLedgerSheet")));

        // One tenant's ledger; one with none shows the empty line.
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantLedger"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("walletLedgerSheet")));
        // Harbor's two rows out of the three, without Northwind's call.
        QTRY_COMPARE(findItems(h->window, QStringLiteral("ledgerRow")).size(), 2);
        QCOMPARE(text(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Ledger \u2022 Harbor View Dental"));
        QVERIFY(!item(QStringLiteral("ledgerEmpty"))->isVisible());
        pressKey(h->window, Qt::Key_Escape);
        QTRY_VERIFY(!popup(QStringLiteral("walletLedgerSheet")));
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_cedar"), QStringLiteral("tenantLedger"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("walletLedgerSheet")));
        // The item is tested for null first, as it may not exist yet on the early tries.
        QTRY_VERIFY(item(QStringLiteral("ledgerEmpty")) && item(QStringLiteral("ledgerEmpty"))->isVisible());
        QCOMPARE(text(QStringLiteral("ledgerEmpty")), QStringLiteral("No wallet transactions recorded for this filter yet."));
    }

    // The super administrator's allocation: the mode's credit rule and the body as typed.
    void allocationSendsTheLimits()
    {
        signIn(QStringLiteral("super_admin"));
        QVERIFY(show());
        QTRY_VERIFY(item(QStringLiteral("tenantCard_t_harbor")));
        QVERIFY(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantAllocate"))->isVisible());
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_harbor"), QStringLiteral("tenantAllocate"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("allocateLimitsSheet")));
        QCOMPARE(text(QStringLiteral("limitsBudgetInput")), QStringLiteral("1500.00"));
        QCOMPARE(text(QStringLiteral("limitsCreditInput")), QStringLiteral("0.00"));
        QCOMPARE(item(QStringLiteral("limitsCredit"))->property("helpText").toString(),
                 QStringLiteral("Prepaid accounts enforce $0 overdraft unless switched to Postpaid"));

        // Prepaid sends no credit, whatever the field holds.
        replaceText(QStringLiteral("limitsCredit"), QStringLiteral("900"));
        replaceText(QStringLiteral("limitsBudget"), QStringLiteral("1999.99"));
        replaceText(QStringLiteral("limitsDaily"), QStringLiteral("-5"));
        f.service->on("PUT", QStringLiteral("/api/tenants/t_harbor/billing"), Reply::json(Json{{"ok", true}}));
        QVERIFY(click(QStringLiteral("limitsSave")));
        QTRY_VERIFY(!popupOpen(QStringLiteral("allocateLimitsSheet")));
        // The credit of 900 leaves as 0.00 because the mode is prepaid. The other fields go as
        // typed and are written with two decimals, so -5 becomes -5.00.
        QCOMPARE(lastRawBody("PUT", QStringLiteral("/api/tenants/t_harbor/billing")),
                 QByteArray(R"({"billing_mode":"prepaid","monthly_budget_limit":1999.99,"credit_limit":0.00,"daily_spend_limit":-5.00})"));
        QTRY_COMPARE(noticeShown(), QStringLiteral("Updated Harbor View Dental (PREPAID) budget & spend caps."));

        // Postpaid fills an empty credit; a text that is no amount is refused at its field,
        // which takes the keyboard, and nothing is sent.
        QTRY_VERIFY(!popup(QStringLiteral("allocateLimitsSheet")));
        QVERIFY(click(childIn(QStringLiteral("tenantCard_t_cedar"), QStringLiteral("tenantAllocate"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("allocateLimitsSheet")));
        QVERIFY(click(QStringLiteral("limitsMode_postpaid")));
        // Cedar is prepaid, so its credit starts at zero, and the switch to postpaid puts 2500.00
        // in its place.
        QCOMPARE(text(QStringLiteral("limitsCreditInput")), QStringLiteral("2500.00"));
        QCOMPARE(item(QStringLiteral("limitsCredit"))->property("helpText").toString(),
                 QStringLiteral("Maximum postpaid invoice credit line before call throttling"));
        // This answer is for the one save after the loop; the refused texts must not reach it.
        f.service->on("PUT", QStringLiteral("/api/tenants/t_cedar/billing"), Reply::json(403, Json{{"error", "Only the platform owner can allocate budgets."}}));
        const QString refusal = QStringLiteral("Enter an amount in dollars, such as 1000.00.");
        // Each row pairs a field with a text it must refuse: no number, a leading plus, too many
        // decimals, an exponent, too many digits, and nothing at all. All three fields are covered
        // and give the same message.
        const struct {
            const char* field;
            const char* text;
        } refused[] = {{"limitsBudget", "NaN"},       {"limitsBudget", "+500"},  {"limitsCredit", "100.12345"},
                       {"limitsDaily", "5e2"},        {"limitsDaily", "12345678901234567"}, {"limitsCredit", ""}};
        for (const auto& c : refused) {
            const QString field = QString::fromLatin1(c.field);
            replaceText(field, QString::fromLatin1(c.text));
            // Typing a bad text raises no error by itself; the check runs on Save.
            QCOMPARE(item(field)->property("errorText").toString(), QString());
            QVERIFY(click(QStringLiteral("limitsSave")));
            QTRY_COMPARE(item(field)->property("errorText").toString(), refusal);
            QTRY_VERIFY2(item(field + QStringLiteral("Input"))->hasActiveFocus(), c.text);
            QVERIFY(popupOpen(QStringLiteral("allocateLimitsSheet")));
            // A valid amount goes back in, so that the next row has one bad field and the error
            // and the focus can belong to that field alone. It also shows that typing clears the
            // message.
            replaceText(field, field == QLatin1String("limitsCredit") ? QStringLiteral("2500.00") : QStringLiteral("150.00"));
            QCOMPARE(item(field)->property("errorText").toString(), QString());
        }
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("PUT", QStringLiteral("/api/tenants/t_cedar/billing")), 0);
        replaceText(QStringLiteral("limitsBudget"), QStringLiteral("1000"));
        QVERIFY(click(QStringLiteral("limitsSave")));
        QTRY_VERIFY(!popupOpen(QStringLiteral("allocateLimitsSheet")));
        // The daily limit of 150.00 and the credit of 2500.00 are what the loop left behind, so a
        // change to its last rows changes this body. The budget typed as 1000 is written as
        // 1000.00.
        QCOMPARE(lastRawBody("PUT", QStringLiteral("/api/tenants/t_cedar/billing")),
                 QByteArray(R"({"billing_mode":"postpaid","monthly_budget_limit":1000.00,"credit_limit":2500.00,"daily_spend_limit":150.00})"));
        // The 403 closes the sheet all the same, and its text becomes the notice.
        QTRY_COMPARE(noticeShown(), QStringLiteral("Only the platform owner can allocate budgets."));
    }

    void keyboardReachesTheControls()
    {
        signIn(QStringLiteral("super_admin"));
        QVERIFY(show());
        QTRY_VERIFY(item(QStringLiteral("tenantCard_t_harbor")));
        QVERIFY(tabTo(h->window, QStringLiteral("billingLedgerSheet")));
        QVERIFY(tabTo(h->window, QStringLiteral("billingFilter_POSTPAID")));
        pressKey(h->window, Qt::Key_Space);
        QTRY_COMPARE(state()->billingModeFilter(), QStringLiteral("POSTPAID"));
        // With the postpaid filter on, Northwind's card is the one left, so the name stands for a
        // single button.
        QVERIFY(tabTo(h->window, QStringLiteral("tenantAllocate")));
        pressKey(h->window, Qt::Key_Return);
        QTRY_VERIFY(popupOpen(QStringLiteral("allocateLimitsSheet")));
        QVERIFY(tabTo(h->window, QStringLiteral("limitsSave")));
        // Save is reached but not pressed; Escape closes the sheet, so this test needs no answer
        // registered for a PUT.
        pressKey(h->window, Qt::Key_Escape);
        QTRY_VERIFY(!popupOpen(QStringLiteral("allocateLimitsSheet")));
    }
};

// The class is declared in a .cpp file and has Q_OBJECT, so the moc output is included below,
// after the class is complete. Without it the meta-object code would be missing at link time.
QUORVEX_TEST_MAIN(TestBillingTab)
#include "tst_billing_tab.moc"
