// The phone number sheet over the real controller and the fake service, opened as the PBX
// pages open it and driven by objectName: the footer's rules and the price per minute (on
// tables), a new number routed to each kind of destination and what it sends, an edit
// that sends an unchanged route never again (a route the app does not know stays as the
// service keeps it), the super administrator's price and company, a refused save and the
// delete.

#include "screens/pbx/did_form_sheet_state.h"
#include "screens/pbx/pbx_harness.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Creating posts here; edits and the delete use this path with "/" and the number's id added.
const QString kCreateDid = QStringLiteral("/api/dids");


// One number as the service lists it. The country code is fixed, and the company name follows the
// tenant: tnt_1 gives Northwind, anything else Riverside. The std::string matters, since comparing
// two const char* would compare addresses.
Json did(const char* id, const char* tenant, const char* number, const char* type, const char* target, double monthly,
         double rate, const char* status)
{
    return Json{{"id", id},
                {"tenant_id", tenant},
                {"phone_number", number},
                {"country_code", "+1"},
                {"routing_type", type},
                {"routing_target_label", target},
                {"company_name", std::string(tenant) == "tnt_1" ? "Northwind" : "Riverside"},
                {"monthly_rental", monthly},
                {"inbound_rate_per_min", rate},
                {"status", status}};
}

// Each record serves a case. did_main has a price and a label whose case differs from the menu's
// name; did_sales has a label with more than the queue's number; did_old has a kind the sheet does
// not offer; did_person points at an extension that is no choice; did_river belongs to the other
// company. Changing one can undo the case its test relies on.
Json dids()
{
    return Json::array({
        did("did_main", "tnt_1", "+13125550100", "ivr", "main menu", 5.0, 0.0125, "active"),
        did("did_sales", "tnt_1", "+13125550101", "queue", "500 Front Desk", 4.5, 0.0, "active"),
        did("did_old", "tnt_1", "+13125550102", "voicemail", "1001", 5.0, 0.0, "inactive"),
        did("did_person", "tnt_1", "+13125550103", "extension", "109 Dr. Old", 5.0, 0.0, "active"),
        did("did_river", "tnt_2", "+16175550100", "ring_group", "650", 6.0, 0.0, "active"),
    });
}

} // namespace

// The usual order is signIn(), which supplies the list of numbers, then the scripted answers, then
// open(), which looks a number up in that list. After a save the sheet closes by itself, and a
// test that goes on waits for this before it opens the next one.
class TestDidFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<PbxHarness> h;

    // A null sheet gives a null form, so one QVERIFY(form) in the test covers both a sheet that
    // did not open and a form not found in it.
    DidFormSheetState* formOf(QObject* sheet) const { return sheet ? sheet->findChild<DidFormSheetState*>() : nullptr; }
    // Without an id no number matches, "existing" stays an invalid QVariant and the sheet opens
    // for a new number. A mistyped id ends the same way, so the edit tests need an id that is in
    // dids().
    DidFormSheetState* open(const QString& id = QString())
    {
        QVariant existing;
        for (const PbxDid& d : f.controller->admin()->dids())
            if (d.id == id)
                existing = QVariant::fromValue(d);
        return formOf(h->openSheet(SheetCatalog::DidForm, existing));
    }
    // The values the target dropdown offers, in its order, without their labels. Only useful while
    // didTarget is the control in use, so not for the AI agent kind.
    QStringList offered() const
    {
        QStringList out;
        for (const QVariant& v : h->item(QStringLiteral("didTarget"))->property("choices").toList())
            out << v.value<DestinationChoice>().value;
        return out;
    }
    bool signIn(const QString& role = QStringLiteral("tenant_admin"))
    {
        // Set before signing in, so the numbers are there when the app loads its lists.
        h->lists["dids"] = dids();
        return h->signInAndShow(role);
    }
    // Saves the edited number and gives what went out.
    Json saveEdit(const QString& id)
    {
        const QString path = QStringLiteral("/api/dids/") + id;
        h->click(QStringLiteral("formSheetSubmit"));
        // qWaitFor instead of a QTRY macro, since those return without a value and cannot be used
        // in a function that returns Json. The count must be exactly 1, so a second save of the
        // same number needs clearRequests() first. After five seconds without a request an empty
        // Json comes back.
        if (!QTest::qWaitFor([&] { return f.service->countOf("PUT", path) == 1; }, 5000))
            return Json();
        return h->lastBody("PUT", path);
    }

private Q_SLOTS:
    void init()
    {
        // Fixture first: the harness takes it in its constructor.
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // The harness is dropped while its fixture is still set up.
        h.reset();
        f.tearDown();
    }

    // The four values of Fields are the number, the kind of route, the target and the price per
    // minute, all as typed. An empty "problem" means the form may be sent.
    void problems_data()
    {
        using Fields = DidFormSheetState::Fields;
        QTest::addColumn<bool>("creating");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<bool>("routeChanged");
        QTest::addColumn<QString>("problem");
        const QString where = QStringLiteral("Choose where calls should go.");
        const QString price = QStringLiteral("The price per minute must be a number.");
        QTest::newRow("fine") << true << Fields{"+13125550199", "queue", "500", ""} << true << "";
        // Number and price are both wrong here, and the number's message wins: it is checked
        // first.
        QTest::newRow("no number, whatever else")
            << true << Fields{"  ", "queue", "500", "abc"} << true << "Enter the phone number.";
        // A target of blanks counts as no target.
        QTest::newRow("a picked kind without a target") << true << Fields{"+13125550199", "queue", " ", ""} << true << where;
        QTest::newRow("opening hours without a rule")
            << true << Fields{"+13125550199", "time_condition", "", ""} << true << where;
        // Empty is a real choice for this kind: the sheet's help text says the first agent is then
        // used.
        QTest::newRow("an AI agent may be empty") << true << Fields{"+13125550199", "ai_agent", "", ""} << true << "";
        // The sheet has no target control for a kind it does not offer, so asking for a target
        // would leave the user stuck.
        QTest::newRow("a kind set on the web needs none") << true << Fields{"+13125550199", "voicemail", "", ""} << true
                                                          << "";
        // With the same empty target as a refused new number, an edit passes as long as the route
        // was not touched, so a switch or a price can still be saved. The empty number passes as
        // well, since an edit has no field for it.
        QTest::newRow("editing an unchanged empty route") << false << Fields{"", "queue", "", ""} << false << "";
        QTest::newRow("editing a changed route") << false << Fields{"", "ring_group", "", ""} << true << where;
        // The whole text has to be a number; the 0.01 at its start is not taken by itself.
        QTest::newRow("a price with letters") << false << Fields{"", "queue", "500", "0.01usd"} << false << price;
        // NaN and infinity can be read as floating-point values, so they need refusing in their
        // own right and get the same message as letters.
        QTest::newRow("a price of NaN") << false << Fields{"", "queue", "500", "NaN"} << false << price;
        QTest::newRow("a price of infinity") << false << Fields{"", "queue", "500", "Infinity"} << false << price;
        // Blanks around a good price are no reason to refuse it.
        QTest::newRow("a price") << false << Fields{"", "queue", "500", " 0.02 "} << false << "";
    }
    void problems()
    {
        QFETCH(bool, creating);
        QFETCH(DidFormSheetState::Fields, fields);
        QFETCH(bool, routeChanged);
        QFETCH(QString, problem);
        QCOMPARE(DidFormSheetState::problemFor(creating, fields, routeChanged), problem);
    }

    // Three outcomes are told apart: no price to send, a 0 that clears the stored one, and the
    // typed price. "none" stands for an empty optional.
    void ratePerMinute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("sent");
        // A stored 0.0125 with the field emptied sends an explicit 0, so clearing a price differs
        // from having none to send.
        QTest::newRow("emptied: the price is cleared") << "" << 0.0125 << true << "0";
        // With nothing stored there is nothing to clear, so the blank field adds nothing to the
        // body.
        QTest::newRow("empty, no price before: none") << "  " << 0.0 << true << "none";
        QTest::newRow("empty, new: none") << "" << 0.0 << false << "none";
        QTest::newRow("typed") << "0.02" << 0.0125 << true << "0.02";
        QTest::newRow("typed, new") << "0.015" << 0.0 << false << "0.015";
    }
    void ratePerMinute()
    {
        QFETCH(QString, text);
        QFETCH(double, stored);
        QFETCH(bool, editing);
        QFETCH(QString, sent);
        const std::optional<double> rate = DidFormSheetState::ratePerMinute(text, stored, editing);
        QCOMPARE(rate ? QString::number(*rate) : QStringLiteral("none"), sent);
    }

    // A new number: each check in turn, then what goes out; the monthly price read as a
    // number, 5 when it is none; a company administrator sets no price per minute.
    void createsANumber()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateDid);
        DidFormSheetState* form = open();
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("New phone number"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("A number people can call you on"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Add number"));
        QCOMPARE(h->textOf(QStringLiteral("didCountryCodeInput")), QStringLiteral("+1"));
        QCOMPARE(h->textOf(QStringLiteral("didMonthlyInput")), QStringLiteral("5.00"));
        // "A person" is the kind called extension, selected from the start.
        QCOMPARE(h->dropdownText(QStringLiteral("didRouting")), QStringLiteral("A person"));
        QVERIFY(h->shown(QStringLiteral("didTarget")));
        // What a company administrator does not see on a new number: the agent field belongs to
        // the AI agent kind, the switch and the delete button to numbers that exist, the price per
        // minute and the company chips to the super administrator.
        QVERIFY(!h->shown(QStringLiteral("didAgentNumber")));
        QVERIFY(!h->shown(QStringLiteral("didOn")));
        QVERIFY(!h->shown(QStringLiteral("didRate")));
        QVERIFY(!h->shown(QStringLiteral("didTenantChips")));
        QVERIFY(!h->shown(QStringLiteral("didDelete")));

        // The target is missing as well at this point, but the number is asked for first.
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Enter the phone number."));
        QVERIFY(h->type(QStringLiteral("did_number"), QStringLiteral(" +13125550199 ")));
        // An extension is picked only so that the change of kind has something to clear: 1002 must
        // not survive as the target of a queue.
        QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), QStringLiteral("1002")));
        QVERIFY(h->pick(QStringLiteral("didRouting"), QStringLiteral("queue")));
        // Waited for before the press; with 1002 still in place the sheet would have a target and
        // could send.
        QTRY_COMPARE(form->target(), QString());
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Choose where calls should go."));
        // Both refusals have been seen by now, so this proves that neither press sent anything.
        QCOMPARE(f.service->countOf("POST", kCreateDid), 0);
        QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), QStringLiteral("500")));
        // Unlike the price per minute, a monthly price that cannot be read is not refused: 5.0
        // goes out.
        QVERIFY(h->type(QStringLiteral("didMonthly"), QStringLiteral("a lot")));

        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateDid), 1);
        const Json body = h->lastBody("POST", kCreateDid);
        // No company was chosen, and none could be; the sheet fills in the administrator's own.
        QCOMPARE(bodyText(body, "tenant_id"), QStringLiteral("tnt_1"));
        QCOMPARE(bodyText(body, "phone_number"), QStringLiteral("+13125550199"));
        QCOMPARE(bodyText(body, "country_code"), QStringLiteral("+1"));
        QCOMPARE(bodyText(body, "routing_type"), QStringLiteral("queue"));
        QCOMPARE(bodyText(body, "routing_target_label"), QStringLiteral("500"));
        // The fallback 0.0 differs from the expected 5.0, so a missing key fails here too.
        QCOMPARE(body.value("monthly_rental", 0.0), 5.0);
        // The key must be missing altogether; a 0 would be a price this role cannot set.
        QVERIFY(!body.contains("inbound_rate_per_min"));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("didFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Assigned Inbound DID +13125550199 → 500.")});
    }

    // Each kind of destination: what the sheet offers for it and what a new number sends.
    void routesToEveryKind_data()
    {
        // "choices" has to match in content and order, and "target" is both what is picked and
        // what must go out.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("target");
        QTest::newRow("a person") << "extension" << QStringList{"1001", "1002", "1003", "601", "1500", "2001"} << "1003";
        QTest::newRow("a call queue") << "queue" << QStringList{"500", "601", "700"} << "601";
        QTest::newRow("a ring group") << "ring_group" << QStringList{"600", "650"} << "600";
        // Menus and opening hours are identified by name, people, queues and ring groups by
        // number. Riverside Menu is offered here although it is left out when a super
        // administrator edits a Northwind number: the list is narrowed by company for that role
        // only.
        QTest::newRow("a phone menu, by name") << "ivr" << QStringList{"Main Menu", "After Hours", "Riverside Menu"}
                                               << "After Hours";
        QTest::newRow("opening hours") << "time_condition" << QStringList{"Clinic Hours"} << "Clinic Hours";
        QTest::newRow("an AI voice agent, typed") << "ai_agent" << QStringList{} << "8001";
        QTest::newRow("an AI voice agent, left empty") << "ai_agent" << QStringList{} << "";
    }
    void routesToEveryKind()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, choices);
        QFETCH(QString, target);
        QVERIFY(signIn());
        h->answerWrites(kCreateDid);
        DidFormSheetState* form = open();
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("did_number"), QStringLiteral("+13125550177")));
        // The sheet starts on this kind, so there is nothing to pick.
        if (type != QLatin1String("extension"))
            QVERIFY(h->pick(QStringLiteral("didRouting"), type));
        // An AI agent has no list to choose from: a text field takes the dropdown's place, so
        // offered() is not compared in these rows.
        if (type == QLatin1String("ai_agent")) {
            QTRY_VERIFY(h->shown(QStringLiteral("didAgentNumber")));
            QVERIFY(!h->shown(QStringLiteral("didTarget")));
            QCOMPARE(h->item(QStringLiteral("didAgentNumber"))->property("helpText").toString(),
                     QStringLiteral("Leave empty to use your first agent"));
            if (!target.isEmpty())
                QVERIFY(h->type(QStringLiteral("didAgentNumber"), target));
        } else {
            // The dropdown is filled again after the kind changes; picking before the new list is
            // there could miss the entry.
            QTRY_COMPARE(offered(), choices);
            QCOMPARE(h->textOf(QStringLiteral("didTargetDropdownLabel")), QStringLiteral("Which one"));
            QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), target));
        }
        // Whether picked, typed or left empty, the target ends up in the same property, and the
        // press has to wait until it is there.
        QTRY_COMPARE(form->target(), target);
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateDid), 1);
        const Json body = h->lastBody("POST", kCreateDid);
        QCOMPARE(bodyText(body, "routing_type"), type);
        QCOMPARE(bodyText(body, "routing_target_label"), target);
    }

    // Only the switch changed: the status goes out alone, not the route.
    void anEditSendsOnlyWhatChanged()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateDid);
        DidFormSheetState* form = open(QStringLiteral("did_main"));
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+13125550100"));
        // The monthly price is shown with two decimals: the stored 5.0 reads $5.00.
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Northwind • $5.00 a month"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Save changes"));
        // Number and monthly price are fields of a new number only, while the price per minute is
        // hidden because of the role.
        QVERIFY(!h->shown(QStringLiteral("did_number")));
        QVERIFY(!h->shown(QStringLiteral("didMonthly")));
        QVERIFY(!h->shown(QStringLiteral("didRate")));
        QCOMPARE(h->dropdownText(QStringLiteral("didRouting")), QStringLiteral("A phone menu"));
        // The stored label is "main menu". It is matched to the choice Main Menu without regard to
        // case, and the missing route in the body below shows that this does not count as a
        // change.
        QCOMPARE(h->dropdownText(QStringLiteral("didTargetDropdown")), QStringLiteral("Main Menu"));
        QVERIFY(form->numberOn());
        h->click(QStringLiteral("didOn"));
        QTRY_VERIFY(!form->numberOn());
        const Json body = saveEdit(QStringLiteral("did_main"));
        QCOMPARE(bodyText(body, "status"), QStringLiteral("inactive"));
        QVERIFY(!body.contains("routing_type"));
        QVERIFY(!body.contains("routing_target_label"));
        // did_main has a stored price of 0.0125, but a role that cannot see the price must not
        // send it back or clear it.
        QVERIFY(!body.contains("inbound_rate_per_min"));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("didFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Updated DID +13125550100 routing.")});
    }

    // Away and back to the starting kind brings the starting target back: unchanged, not sent.
    // A new route goes out, trimmed.
    void switchingBackRestoresTheRoute()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateDid);
        DidFormSheetState* form = open(QStringLiteral("did_sales"));
        QVERIFY(form);
        // The service keeps "500 Front Desk"; the form reduces it to 500, the value of the
        // matching choice.
        QCOMPARE(form->target(), QStringLiteral("500"));
        QVERIFY(h->pick(QStringLiteral("didRouting"), QStringLiteral("extension")));
        // The target is dropped as soon as the kind changes, because a queue's number means
        // nothing among the extensions.
        QTRY_COMPARE(form->target(), QString());
        QVERIFY(h->pick(QStringLiteral("didRouting"), QStringLiteral("queue")));
        QTRY_COMPARE(form->target(), QStringLiteral("500"));
        // The comparison is with the route the sheet opened on, not with whether a control was
        // touched, so going there and back counts as unchanged.
        QVERIFY(!form->routeChanged());
        Json body = saveEdit(QStringLiteral("did_sales"));
        QVERIFY(!body.contains("routing_type"));
        // The status goes out with the edit even though the switch was not touched.
        QCOMPARE(bodyText(body, "status"), QStringLiteral("active"));

        QTRY_VERIFY(!h->sheetShown(QStringLiteral("didFormSheet")));
        // The form has to be fetched again: the earlier pointer belongs to the sheet that has just
        // closed.
        form = open(QStringLiteral("did_sales"));
        QVERIFY(form);
        QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), QStringLiteral("601")));
        QVERIFY(form->routeChanged());
        // The first save left one PUT on this path. Without clearing it, saveEdit() could be
        // satisfied by that old request and return its body.
        f.service->clearRequests();
        body = saveEdit(QStringLiteral("did_sales"));
        // Only the target changed, yet kind and target travel together.
        QCOMPARE(bodyText(body, "routing_type"), QStringLiteral("queue"));
        QCOMPARE(bodyText(body, "routing_target_label"), QStringLiteral("601"));
    }

    // A route the app does not know (a kind the sheet does not offer, a target that is no
    // choice of today) is shown as it is and goes back to the service untouched.
    void anUnknownRouteStays()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateDid);
        DidFormSheetState* form = open(QStringLiteral("did_old"));
        QVERIFY(form);
        // The service's own word for the kind is shown with a remark, so the user sees a route
        // that exists but cannot be edited here.
        QCOMPARE(h->dropdownText(QStringLiteral("didRouting")), QStringLiteral("voicemail (set on the web)"));
        QVERIFY(!h->shown(QStringLiteral("didTarget")));
        QVERIFY(!h->shown(QStringLiteral("didAgentNumber")));
        // did_old is stored as inactive, so the click below turns it on and "active" is what must
        // be sent.
        QVERIFY(!form->numberOn());
        h->click(QStringLiteral("didOn"));
        Json body = saveEdit(QStringLiteral("did_old"));
        QCOMPARE(bodyText(body, "status"), QStringLiteral("active"));
        QVERIFY(!body.contains("routing_type"));
        QVERIFY(!body.contains("routing_target_label"));

        QTRY_VERIFY(!h->sheetShown(QStringLiteral("didFormSheet")));
        form = open(QStringLiteral("did_person"));
        QVERIFY(form);
        // 109 is no extension of today, so the stored label is shown whole instead of an empty
        // dropdown.
        QCOMPARE(h->dropdownText(QStringLiteral("didTargetDropdown")), QStringLiteral("109 Dr. Old"));
        f.service->clearRequests();
        // Nothing was touched this time. The save still goes out, without the target, so the old
        // label cannot be overwritten by accident.
        body = saveEdit(QStringLiteral("did_person"));
        QVERIFY(!body.contains("routing_target_label"));
    }

    // The super administrator: the price per minute, the company of the number's
    // destinations when editing, the chips when creating.
    void thePlatformAdministrator()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        h->answerWrites(kCreateDid);
        // The companies are waited for before a sheet opens, since the chips further down are made
        // from them.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        DidFormSheetState* form = open(QStringLiteral("did_main"));
        QVERIFY(form);
        QVERIFY(h->shown(QStringLiteral("didRate")));
        // Shown with all its decimals; two, as for the monthly price, would turn 0.0125 into 0.01.
        QCOMPARE(h->textOf(QStringLiteral("didRateInput")), QStringLiteral("0.0125"));
        QVERIFY(!h->shown(QStringLiteral("didTenantChips")));
        // Northwind's menus and those of none.
        QCOMPARE(offered(), (QStringList{"Main Menu", "After Hours"}));
        QVERIFY(h->type(QStringLiteral("didRate"), QStringLiteral("NaN")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("The price per minute must be a number."));
        // Emptied after the refusal, and saveEdit() presses again: the refused press has sent
        // nothing, so this is the only PUT.
        QVERIFY(h->type(QStringLiteral("didRate"), QString()));
        Json body = saveEdit(QStringLiteral("did_main"));
        // The fallback is -1.0 because 0 is the expected value: a missing key must not pass for a
        // cleared price.
        QCOMPARE(body.value("inbound_rate_per_min", -1.0), 0.0);
        QVERIFY(!body.contains("routing_type"));

        // A number without a price and an empty field sends none.
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("didFormSheet")));
        form = open(QStringLiteral("did_river"));
        QVERIFY(form);
        // A stored price of 0 appears as an empty field, not as 0, and leaving it empty then sends
        // nothing.
        QCOMPARE(h->textOf(QStringLiteral("didRateInput")), QString());
        // Narrowed by the number's own company: did_river is Riverside's, so only 650 is left of
        // the two ring groups.
        QCOMPARE(offered(), (QStringList{"650"}));
        f.service->clearRequests();
        body = saveEdit(QStringLiteral("did_river"));
        QVERIFY(!body.contains("inbound_rate_per_min"));

        // Creating: the chips empty the target and keep the kind.
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("didFormSheet")));
        form = open();
        QVERIFY(form);
        QTRY_VERIFY(h->shown(QStringLiteral("didTenantChips")));
        QVERIFY(h->pick(QStringLiteral("didRouting"), QStringLiteral("ring_group")));
        // Picked while the first company is in force, so that the chip below has a target to
        // empty.
        QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), QStringLiteral("600")));
        // A chip's objectName is "tenantChip_" followed by the company's id.
        h->click(QStringLiteral("tenantChip_tnt_2"));
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        // Read without waiting: the target has to go together with the company, or a press in
        // between could send 600 under tnt_2.
        QCOMPARE(form->target(), QString());
        QCOMPARE(form->routingType(), QStringLiteral("ring_group"));
        // The same kind now lists only the new company's ring groups, and 600 is no longer among
        // them.
        QTRY_COMPARE(offered(), QStringList{QStringLiteral("650")});
        QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), QStringLiteral("650")));
        QVERIFY(h->type(QStringLiteral("did_number"), QStringLiteral("+16175550111")));
        QVERIFY(h->type(QStringLiteral("didMonthly"), QStringLiteral("7.5")));
        QVERIFY(h->type(QStringLiteral("didRate"), QStringLiteral("0.015")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateDid), 1);
        body = h->lastBody("POST", kCreateDid);
        QCOMPARE(bodyText(body, "tenant_id"), QStringLiteral("tnt_2"));
        QCOMPARE(bodyText(body, "routing_target_label"), QStringLiteral("650"));
        // 7.5 also differs from the default of 5, so the typed amount must have been read.
        QCOMPARE(body.value("monthly_rental", 0.0), 7.5);
        QCOMPARE(body.value("inbound_rate_per_min", 0.0), 0.015);
    }

    // A refused save keeps the sheet, what was typed and the service's answer.
    void aRefusedSaveKeepsTheSheet()
    {
        QVERIFY(signIn());
        // Scripted directly instead of through answerWrites(), so that the POST is answered with
        // the 409.
        f.service->on("POST", kCreateDid, Reply::json(409, Json{{"error", "This number is already assigned."}}));
        DidFormSheetState* form = open();
        QVERIFY(form);
        // did_main already has this number, but the sheet does not check for that: the refusal
        // comes from the service's answer alone.
        QVERIFY(h->type(QStringLiteral("did_number"), QStringLiteral("+13125550100")));
        QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), QStringLiteral("1001")));
        // Taken after the last entry and before the press, for the comparison once the answer is
        // in.
        const QStringList typed = h->fieldValues(QStringLiteral("didFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("did_numberInput: +13125550100")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("This number is already assigned."));
        QCOMPARE(h->fieldValues(QStringLiteral("didFormSheet")), typed);
        // With the flag still set the form would stay busy and the user could not try again.
        QVERIFY(!form->saving());
        QVERIFY(h->sheetShown(QStringLiteral("didFormSheet")));
        QCOMPARE(form->phoneNumber(), QStringLiteral("+13125550100"));
        QCOMPARE(form->target(), QStringLiteral("1001"));
        // The sheet shows the refusal itself, so the controller must not hold it as well for
        // display elsewhere.
        QVERIFY(!f.controller->lastActionError());
        QVERIFY(h->notices().isEmpty());
    }

    void deletesAfterConfirming()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateDid);
        QVERIFY(open(QStringLiteral("did_person")));
        // The harness gets the question the user must see and the path the delete has to reach,
        // which ends in this number's id.
        QVERIFY(h->deleteAfterConfirming(QStringLiteral("Delete this number?"), QStringLiteral("/api/dids/did_person")));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("didFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Removed inbound DID.")});
    }

    // Tab reaches every control of a new number; Return adds it.
    void keyboardReachesTheForm()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        h->answerWrites(kCreateDid);
        // The first control in the walk below is a company chip, which exists only once the
        // companies have arrived.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        DidFormSheetState* form = open();
        QVERIFY(form);
        // Text fields take the focus on their "Input" item and dropdowns on their "Box" item, so
        // those are the names Tab has to land on.
        for (const char* name : {"tenantChip_tnt_1", "did_numberInput", "didCountryCodeInput", "didMonthlyInput",
                                 "didRoutingBox", "didTargetDropdownBox", "didRateInput", "formSheetSubmit"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        QVERIFY(h->type(QStringLiteral("did_number"), QStringLiteral("+13125550188")));
        // The kind was left at extension, so one number and one target are enough for a form that
        // can be sent.
        QVERIFY(h->pick(QStringLiteral("didTargetDropdown"), QStringLiteral("1001")));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        // The button is pressed from the keyboard alone; the single POST below shows that Return
        // did it, and did it once.
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kCreateDid), 1);
        QCOMPARE(bodyText(h->lastBody("POST", kCreateDid), "routing_target_label"), QStringLiteral("1001"));
    }
};

// As the class with its Q_OBJECT is in this .cpp, its moc output is included here as well; without
// it the test would not link.
QUORVEX_TEST_MAIN(TestDidFormSheet)
#include "tst_did_form_sheet.moc"
