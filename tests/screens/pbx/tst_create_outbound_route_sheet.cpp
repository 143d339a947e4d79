// The outbound route sheet over the real controller and the fake service, opened as the hub
// opens it and driven by objectName: the defaults with and without trunks, what a route
// sends for the company picked, the name and dial prefix it cannot go without, numbers that
// fall back or are refused, the service's refusal of a prefix, and the keyboard.

#include "screens/pbx/create_outbound_route_sheet_state.h"
#include "screens/pbx/quick_sheet_harness.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {
// This sheet only creates, so the POST to this path is the one request the tests count.
const QString kRoutes = QStringLiteral("/api/outbound-routes");
}

// Works like a short script per test: signIn sets the service's lists and its answer, open brings
// up the sheet, the harness types and clicks by object name, and body reads what was sent. Tests
// that depend on loaded lists wait for them between signIn and open.
class TestCreateOutboundRouteSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<PbxHarness> h;

    // Takes no existing route: the form always starts from its defaults.
    CreateOutboundRouteSheetState* open()
    {
        return quickFormOf<CreateOutboundRouteSheetState>(h->openSheet(SheetCatalog::OutboundRouteForm));
    }
    bool shown() const { return quickSheetShown(*h, "createOutboundRouteSheet"); }
    // The latest POST, so it is read only after countOf has reached 1.
    Json body() const { return lastBodyOf(*f.service, "POST", kRoutes); }
    // Does not wait for the trunks or companies to load; a test that needs them in the form has to
    // wait itself. With withTrunks false the service is set up without trunks.
    bool signIn(const QString& role, bool withTrunks = true)
    {
        serveQuickLists(*f.service, withTrunks);
        f.service->on("POST", kRoutes, Reply::json(201, Json{{"id", "or_new"}}));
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
        // The harness refers to the fixture and has to go first.
        h.reset();
        f.tearDown();
    }

    // The platform administrator: the first trunk is the primary one; every field typed goes
    // out trimmed, with the numbers, the PIN switch and the company picked.
    void createsARoute()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        // The primary trunk is filled in from this list, so both trunks must have arrived before
        // the sheet opens.
        QTRY_COMPARE(f.controller->admin()->carrierTrunks().size(), 2);
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        CreateOutboundRouteSheetState* form = open();
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+ Add Outbound Dial Route"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Create Outbound Route"));
        QCOMPARE(h->textOf(QStringLiteral("routeNameInput")), QStringLiteral("Global PSTN Route"));
        QCOMPARE(h->textOf(QStringLiteral("routePrefixInput")), QStringLiteral("+"));
        QCOMPARE(h->textOf(QStringLiteral("routePriorityInput")), QStringLiteral("1"));
        QCOMPARE(h->textOf(QStringLiteral("routeStripDigitsInput")), QStringLiteral("0"));
        QCOMPARE(h->textOf(QStringLiteral("routePrimaryTrunkInput")), QStringLiteral("telnyx_london"));
        QCOMPARE(h->textOf(QStringLiteral("routeBackupTrunkInput")), QString());

        // Picks the second company, because tnt_1 is what goes out when no chip is touched and
        // would prove nothing.
        h->click(QStringLiteral("tenantChip_tnt_2"));
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        QVERIFY(h->type(QStringLiteral("routeName"), QStringLiteral(" UK Mobiles ")));
        QVERIFY(h->type(QStringLiteral("routePrefix"), QStringLiteral(" +447 ")));
        QVERIFY(h->type(QStringLiteral("routePriority"), QStringLiteral("2")));
        QVERIFY(h->type(QStringLiteral("routeBackupTrunk"), QStringLiteral(" bandwidth_backup ")));
        QVERIFY(h->type(QStringLiteral("routeStripDigits"), QStringLiteral(" 3 ")));
        QVERIFY(h->type(QStringLiteral("routePrepend"), QStringLiteral("0044")));
        QVERIFY(h->type(QStringLiteral("routeCallerId"), QStringLiteral(" +442071234567 ")));
        h->click(QStringLiteral("routePin"));
        // The switch starts off. Waiting for the state to change makes sure the submit does not
        // overtake the click.
        QTRY_VERIFY(form->pinRequired());
        h->click(QStringLiteral("formSheetSubmit"));

        QTRY_COMPARE(f.service->countOf("POST", kRoutes), 1);
        const Json sent = body();
        QCOMPARE(sentAs(sent, "tenant_id"), QStringLiteral("\"tnt_2\""));
        QCOMPARE(sentAs(sent, "name"), QStringLiteral("\"UK Mobiles\""));
        QCOMPARE(sentAs(sent, "dial_prefix"), QStringLiteral("\"+447\""));
        QCOMPARE(sentAs(sent, "outbound_cid"), QStringLiteral("\"+442071234567\""));
        // Never typed in this test: it is the prefilled first trunk, sent as it stood.
        QCOMPARE(sentAs(sent, "primary_trunk"), QStringLiteral("\"telnyx_london\""));
        QCOMPARE(sentAs(sent, "backup_trunk"), QStringLiteral("\"bandwidth_backup\""));
        // " 3 " is trimmed and goes as a number, without quotes. The prepend below stays a string,
        // since as a number 0044 would lose its leading zeros.
        QCOMPARE(sentAs(sent, "strip_digits"), QStringLiteral("3"));
        QCOMPARE(sentAs(sent, "prepend"), QStringLiteral("\"0044\""));
        QCOMPARE(sentAs(sent, "priority"), QStringLiteral("2"));
        QCOMPARE(sentAs(sent, "pin_protected"), QStringLiteral("true"));
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Created Outbound Route \"UK Mobiles\" (+447).")});
    }

    // A company administrator holds no trunks: the primary trunk starts empty, and so does a
    // platform without any.
    void noTrunksNoPrimary_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("trunks");
        // Here the service does have trunks and the role is what leaves the field empty; in the
        // next row the role is the right one but there are no trunks.
        QTest::newRow("company administrator") << "tenant_admin" << true;
        QTest::newRow("a platform without trunks") << "super_admin" << false;
    }
    void noTrunksNoPrimary()
    {
        QFETCH(QString, role);
        QFETCH(bool, trunks);
        QVERIFY(signIn(role, trunks));
        QVERIFY(open());
        QCOMPARE(h->textOf(QStringLiteral("routePrimaryTrunkInput")), QString());
        // Submitted untouched: an empty primary trunk is no reason to refuse, and it goes as ""
        // with the key still in the body.
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kRoutes), 1);
        QCOMPARE(sentAs(body(), "primary_trunk"), QStringLiteral("\"\""));
        QCOMPARE(sentAs(body(), "tenant_id"), QStringLiteral("\"tnt_1\""));
        QCOMPARE(sentAs(body(), "dial_prefix"), QStringLiteral("\"+\""));
    }

    // The pattern is checked before it goes: no name or an emptied prefix is refused at its
    // field, although the prefix carries no "*"; the first refused field takes the keyboard.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("emptied prefix") << "UK Mobiles" << "   " << "routePrefix" << "Enter a dial prefix.";
        QTest::newRow("no name") << "  " << "+44" << "routeName" << "Enter a route name.";
        // Both fields are wrong, and the name's message is the one expected, so the name is
        // checked before the prefix.
        QTest::newRow("neither") << "" << "" << "routeName" << "Enter a route name.";
    }
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        QFETCH(QString, field);
        QFETCH(QString, message);
        QVERIFY(signIn(QStringLiteral("tenant_admin")));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("routeName"), name));
        // Typed last, so in the rows that refuse the name the keyboard has to move back to the
        // name field.
        QVERIFY(h->type(QStringLiteral("routePrefix"), prefix));
        QVERIFY(pressIsRefusedAt(*h, kRoutes, "createOutboundRouteSheet", field, message));
    }

    // Numbers that are no number take the defaults; a negative or NaN one is refused with the
    // field's message.
    void numbers_data()
    {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("priority");
        // An empty problem means the row is accepted and the two sent columns apply; a row with a
        // problem leaves those empty, as nothing is sent.
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("sentStrip");
        QTest::addColumn<QString>("sentPriority");
        QTest::newRow("words") << "two" << "first" << "" << "0" << "1";
        // Fractions are neither cut nor rounded: 1.5 gives the default 0 and not 1, and 2.5 gives
        // the default 1 and not 2.
        QTest::newRow("fractions") << "1.5" << "2.5" << "" << "0" << "1";
        // Both values differ from the defaults 0 and 1, so a fallback could not pass for the typed
        // number.
        QTest::newRow("as typed") << "4" << "10" << "" << "4" << "10";
        // The other field holds a valid number in this row and the next, so the message can only
        // come from the one under test.
        QTest::newRow("negative strip") << "-1" << "1" << "Strip Digits must be a whole number of 0 or more."
                                        << "" << "";
        QTest::newRow("NaN priority") << "0" << "NaN" << "Priority must be a whole number of 0 or more." << ""
                                      << "";
    }
    void numbers()
    {
        QFETCH(QString, strip);
        QFETCH(QString, priority);
        QFETCH(QString, problem);
        QFETCH(QString, sentStrip);
        QFETCH(QString, sentPriority);
        QVERIFY(signIn(QStringLiteral("tenant_admin")));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("routeStripDigits"), strip));
        QVERIFY(h->type(QStringLiteral("routePriority"), priority));
        h->click(QStringLiteral("formSheetSubmit"));
        if (!problem.isEmpty()) {
            QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), problem);
            // The message is already up; the round trip then leaves time for a stray POST to
            // arrive, so that the 0 below means something.
            QVERIFY(f.roundTrip());
            QCOMPARE(f.service->countOf("POST", kRoutes), 0);
            return;
        }
        QTRY_COMPARE(f.service->countOf("POST", kRoutes), 1);
        QCOMPARE(sentAs(body(), "strip_digits"), sentStrip);
        QCOMPARE(sentAs(body(), "priority"), sentPriority);
    }

    // A prefix the service refuses shows the service's words in the sheet, which keeps what
    // was typed.
    void refusedPrefix()
    {
        QVERIFY(signIn(QStringLiteral("tenant_admin")));
        // Replaces the 201 from signIn, so it has to come after it.
        f.service->on("POST", kRoutes, Reply::json(409, Json{{"error", "Prefix +1 is already in use."}}));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("routePrefix"), QStringLiteral("+1")));
        // Taken before the submit and compared after the refusal. The check below makes sure the
        // list holds the typed prefix and is not just empty both times.
        const QStringList typed = h->fieldValues(QStringLiteral("createOutboundRouteSheet"));
        QVERIFY(typed.contains(QStringLiteral("routePrefixInput: +1")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Prefix +1 is already in use."));
        QVERIFY(shown());
        QCOMPARE(h->fieldValues(QStringLiteral("createOutboundRouteSheet")), typed);
        // A notice announces a created route, so a refusal must leave none.
        QVERIFY(h->notices().isEmpty());
    }

    void keyboardReachesTheForm()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        QVERIFY(open());
        // The chips are created from the company list, so the tabbing starts only once the second
        // one is on screen.
        QTRY_VERIFY(h->shown(QStringLiteral("tenantChip_tnt_2")));
        for (const char* name : {"tenantChip_tnt_1", "tenantChip_tnt_2", "routeNameInput", "routePrefixInput",
                                 "routePriorityInput", "routePrimaryTrunkInput", "routeBackupTrunkInput",
                                 "routeStripDigitsInput", "routePrependInput", "routeCallerIdInput", "routePin",
                                 "formSheetSubmit", "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("routePin")));
        // The PIN switch is off by default; one Space turns it on, which the body confirms with
        // true. Return on the submit button then sends the form without the mouse.
        pressKey(h->window.get(), Qt::Key_Space);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kRoutes), 1);
        QCOMPARE(sentAs(body(), "pin_protected"), QStringLiteral("true"));
    }
};

QUORVEX_TEST_MAIN(TestCreateOutboundRouteSheet)
#include "tst_create_outbound_route_sheet.moc"
