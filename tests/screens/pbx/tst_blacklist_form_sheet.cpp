// The blocked-number sheet over the real controller and the fake service, opened as the hub
// opens it and driven by objectName: what a rule sends, a missing number refused at its
// field, the platform administrator's company chips, a refusal that keeps the sheet, and
// the keyboard.

#include "screens/pbx/blacklist_form_sheet_state.h"
#include "screens/pbx/quick_sheet_harness.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {
const QString kBlacklist = QStringLiteral("/api/blacklist");
}

// Every test gets a fresh fixture and harness from `init`, then calls `signIn` and `open` in that
// order. The expected values rest on the lists `serveQuickLists` puts on the fake service and on
// the 201 `signIn` registers for the POST.
class TestBlacklistFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<PbxHarness> h;

    // Returns the form's state, found as a child of the opened sheet, or null when there is no
    // sheet or it holds no such state; hence the tests check the result before going on.
    BlacklistFormSheetState* open()
    {
        return quickFormOf<BlacklistFormSheetState>(h->openSheet(SheetCatalog::BlacklistForm));
    }
    bool shown() const { return quickSheetShown(*h, "blacklistFormSheet"); }
    Json body() const { return lastBodyOf(*f.service, "POST", kBlacklist); }
    // The answers are registered before the sign-in so that they are in place for whatever it
    // loads. A test that wants another answer to the POST registers it after this call, as
    // `refusalKeepsTheSheet` does.
    bool signIn(const QString& role = QStringLiteral("tenant_admin"))
    {
        serveQuickLists(*f.service);
        f.service->on("POST", kBlacklist, Reply::json(201, Json{{"id", "bl_new"}}));
        return h->signInAndShow(role);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // The harness was built over the fixture, so it goes first, while the controller and the
        // service are still up.
        h.reset();
        f.tearDown();
    }

    // The defaults, a number and a direction picked: trimmed, for the user's company; an
    // emptied reason goes as an empty text.
    void blocksANumber()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+ Add Blacklist Rule"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Add to Blacklist"));
        QCOMPARE(h->textOf(QStringLiteral("blacklistReasonInput")), QStringLiteral("Spam / Fraud Block"));
        QCOMPARE(h->textOf(QStringLiteral("blacklistDirectionText")), QStringLiteral("Both Inbound & Outbound"));
        // A company administrator has no company to pick; the `tnt_1` checked below comes without
        // any choice in the form.
        QVERIFY(!h->shown(QStringLiteral("blacklistTenantChips")));

        QVERIFY(h->type(QStringLiteral("blacklistNumber"), QStringLiteral("  +1900 ")));
        QVERIFY(h->pick(QStringLiteral("blacklistDirection"), QStringLiteral("outbound")));
        QCOMPARE(h->textOf(QStringLiteral("blacklistDirectionText")), QStringLiteral("Outbound Only"));
        QVERIFY(h->type(QStringLiteral("blacklistReason"), QStringLiteral("   ")));
        h->click(QStringLiteral("formSheetSubmit"));
        // The request has to be recorded before `body()` is read: until then `lastBodyOf` returns
        // an empty Json.
        QTRY_COMPARE(f.service->countOf("POST", kBlacklist), 1);
        const Json sent = body();
        // `sentAs` gives JSON text, so a string is compared with its quotes.
        QCOMPARE(sentAs(sent, "tenant_id"), QStringLiteral("\"tnt_1\""));
        QCOMPARE(sentAs(sent, "number_or_prefix"), QStringLiteral("\"+1900\""));
        // Three blanks were typed and two quotes are expected: the reason is trimmed but its key
        // still sent, since a body without it would read as `<absent>`.
        QCOMPARE(sentAs(sent, "reason"), QStringLiteral("\"\""));
        QCOMPARE(sentAs(sent, "direction"), QStringLiteral("\"outbound\""));
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Blocked +1900 (outbound).")});
    }

    // No number, or only blanks: refused at the field, which takes the keyboard; nothing sent.
    void missingNumberIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // A null QString marks the row that types nothing; the check below is `isNull`, not
        // `isEmpty`, to tell it from a typed text.
        QTest::newRow("untouched") << QString();
        QTest::newRow("blanks") << QStringLiteral("  \t  ");
    }
    void missingNumberIsRefused()
    {
        QFETCH(QString, typed);
        QVERIFY(signIn());
        QVERIFY(open());
        if (!typed.isNull())
            QVERIFY(h->type(QStringLiteral("blacklistNumber"), typed));
        QVERIFY(pressIsRefusedAt(*h, kBlacklist, "blacklistFormSheet", QStringLiteral("blacklistNumber"),
                                 QStringLiteral("Enter a number or prefix.")));
    }

    // The platform administrator blocks for the company picked.
    void companyChips()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        // Both companies must have loaded before the sheet opens and offers its chips.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        BlacklistFormSheetState* form = open();
        QVERIFY(form);
        QTRY_VERIFY(h->shown(QStringLiteral("tenantChip_tnt_2")));
        h->click(QStringLiteral("tenantChip_tnt_2"));
        // The press waits until the form's state holds the picked company, which the body is then
        // checked for.
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        QVERIFY(h->type(QStringLiteral("blacklistNumber"), QStringLiteral("+18885550123")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kBlacklist), 1);
        QCOMPARE(sentAs(body(), "tenant_id"), QStringLiteral("\"tnt_2\""));
        // The direction was not touched here, so this also pins the default value that is sent.
        QCOMPARE(sentAs(body(), "direction"), QStringLiteral("\"both\""));
    }

    // The service's refusal stays in the sheet with what was typed; the next press sends again.
    void refusalKeepsTheSheet()
    {
        QVERIFY(signIn());
        // Takes the place of the 201 that `signIn` registered for the same method and path.
        f.service->on("POST", kBlacklist, Reply::json(409, Json{{"error", "Rule for +1900 is already in use."}}));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("blacklistNumber"), QStringLiteral("+1900")));
        // Taken before the press, to compare every field with it once the refusal shows.
        const QStringList typed = h->fieldValues(QStringLiteral("blacklistFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("blacklistNumberInput: +1900")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Rule for +1900 is already in use."));
        QVERIFY(shown());
        QCOMPARE(h->fieldValues(QStringLiteral("blacklistFormSheet")), typed);
        QVERIFY(h->notices().isEmpty());
        f.service->on("POST", kBlacklist, Reply::json(201, Json{{"id", "bl_new"}}));
        // A different number from the refused one, so the notice below can only come from the
        // second press.
        QVERIFY(h->type(QStringLiteral("blacklistNumber"), QStringLiteral("+1976")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Blocked +1976 (both).")});
    }

    // Tabs to each control in turn, then submits with Return and no click on the button.
    void keyboardReachesTheForm()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        for (const char* name : {"blacklistNumberInput", "blacklistDirectionBox", "blacklistReasonInput",
                                 "formSheetSubmit", "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        // The sheet refuses an empty number without sending, so one is needed for the POST counted
        // below.
        QVERIFY(h->type(QStringLiteral("blacklistNumber"), QStringLiteral("+1900")));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kBlacklist), 1);
    }
};

QUORVEX_TEST_MAIN(TestBlacklistFormSheet)
#include "tst_blacklist_form_sheet.moc"
