// The ring group sheet over the real controller and the fake service, opened as the PBX
// pages open it and driven by objectName: the footer's rules (on a table), a new group
// with its members picked in ring order and what it sends, an edit, stored values the app
// does not know going back unchanged, the company chips, a refused save and the delete.

#include "screens/pbx/pbx_harness.h"
#include "screens/pbx/ring_group_form_sheet_state.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Creating posts to this path; saving or deleting a stored group uses it with "/" and the group's
// id added.
const QString kCreateRingGroup = QStringLiteral("/api/ring-groups");



// Builds one group as the service lists it. The group number and the members are strings, so
// leading zeros and order survive, while the ring time is a JSON number.
Json group(const char* id, const char* tenant, const char* name, const char* number, Json members,
           const char* strategy, int ring, const char* fallbackType, const char* fallbackTarget)
{
    return Json{{"id", id},
                {"tenant_id", tenant},
                {"name", name},
                {"group_extension", number},
                {"strategy", strategy},
                {"members", std::move(members)},
                {"ring_timeout", ring},
                {"fallback_type", fallbackType},
                {"fallback_target", fallbackTarget}};
}

// Groups numbered 600, 601, 603 to 606 (602 is free), with fallbacks of every kind the
// sheet knows and some it does not.
Json ringGroups()
{
    // Number 601 belongs to the Sales group and is also a member of Lobby, so a number alone does
    // not tell a group from a person; the tests look groups up by id. Reception, with two members
    // in sequence, is the group used for edits, and Night Bell is the one with nobody to ring.
    return Json::array({
        group("rg_reception", "tnt_1", "Reception", "600", Json::array({"1001", "1002"}), "sequential", 20, "voicemail",
              "1001"),
        group("rg_sales", "tnt_1", "Sales", "601", Json::array({"1002"}), "ringall", 30, "ivr", "main menu"),
        group("rg_riverside", "tnt_2", "Riverside Ring", "603", Json::array({"2001"}), "simultaneous", 25, "queue",
              "700"),
        group("rg_lobby", "tnt_1", "Lobby", "604", Json::array({"601"}), "simultaneous", 25, "extension",
              "601 Lobby Phone"),
        group("rg_outside", "tnt_1", "Answering Service", "605", Json::array({"1003"}), "simultaneous", 25, "transfer",
              "+13125550199"),
        group("rg_empty", "tnt_1", "Night Bell", "606", Json::array(), "simultaneous", 25, "hangup", ""),
    });
}

} // namespace

// Most tests sign in with the groups above, open the sheet either empty or on a stored group, work
// its controls by objectName and press submit. They then compare three views that must agree: the
// form's state object, what the window shows and the body the fake service received. A new group
// goes out as a POST and a stored one as a PUT to its own path. The table of problems needs no
// sheet, as it calls the rule function directly.
class TestRingGroupFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Owns the window the tests drive. It is made on f after setUp and released before tearDown.
    std::unique_ptr<PbxHarness> h;

    // Finds the state object among the sheet's descendants. The result is null when there is no
    // sheet or it holds no such object, so callers verify it before use.
    RingGroupFormSheetState* formOf(QObject* sheet) const
    {
        return sheet ? sheet->findChild<RingGroupFormSheetState*>() : nullptr;
    }
    // With no id, existing stays an invalid QVariant and the sheet opens for a new group. An id
    // that matches no loaded group does the same, so an edit test that names a wrong id would meet
    // the create form.
    RingGroupFormSheetState* open(const QString& id = QString())
    {
        QVariant existing;
        // The group comes from the controller's own list, not from the JSON above, so the sheet
        // gets it as the app has read it. signIn() must therefore have run first.
        for (const PbxRingGroup& g : f.controller->admin()->ringGroups())
            if (g.id == id)
                existing = QVariant::fromValue(g);
        return formOf(h->openSheet(SheetCatalog::RingGroupForm, existing));
    }
    // The groups are put in place before signing in, because open() looks for them in the
    // controller's list straight afterwards. The role decides whether the company chips appear: a
    // company administrator does not see them, super_admin does.
    bool signIn(const QString& role = QStringLiteral("tenant_admin"))
    {
        h->lists["ring_groups"] = ringGroups();
        return h->signInAndShow(role);
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the harness is constructed from the fixture and needs it ready.
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // The window goes before the fixture it works on is torn down.
        h.reset();
        f.tearDown();
    }

    // Each failing row breaks just one rule, so the expected message does not depend on the order
    // in which the rules are checked. An empty problem means the form may be saved.
    void problems_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("hadPeople");
        QTest::addColumn<QString>("ring");
        QTest::addColumn<QString>("problem");
        const QString ringTime = QStringLiteral("Ring time must be between 5 and 120 seconds.");
        const QString number = QStringLiteral("The group number must be 2 to 10 digits.");
        const QString people = QStringLiteral("Pick at least one person to ring.");
        const QStringList one{QStringLiteral("1001")};
        QTest::newRow("no name") << true << "  " << "602" << one << false << "25" << "Give the group a name.";
        QTest::newRow("one digit") << true << "Sales" << "6" << one << false << "25" << number;
        // Eleven digits, one over the limit. Together with the rows for one, two and ten digits
        // this pins both ends of the 2 to 10 range as inclusive.
        QTest::newRow("eleven digits") << true << "Sales" << "01234567890" << one << false << "25" << number;
        QTest::newRow("two digits") << true << "Sales" << "77" << one << false << "25" << "";
        // Twelve characters but ten digits: the blanks are dropped before counting, and a leading
        // zero is allowed.
        QTest::newRow("ten digits, blanks around") << true << "Sales" << " 0123456789 " << one << false << "25" << "";
        QTest::newRow("a letter") << true << "Sales" << "60a" << one << false << "25" << number;
        // The sheet hides the number when editing, so an empty one must not block the save.
        QTest::newRow("editing: the number is not checked") << false << "Sales" << "" << one << true << "25" << "";
        QTest::newRow("creating without people") << true << "Sales" << "602" << QStringList{} << false << "25" << people;
        // This row and the one for a group that had none differ only in hadPeople. Taking the last
        // person out is refused, but a group stored without people can still have its other fields
        // changed.
        QTest::newRow("emptying a group that had people") << false << "Sales" << "" << QStringList{} << true << "25"
                                                           << people;
        QTest::newRow("a group that had none stays so") << false << "Sales" << "" << QStringList{} << false << "25" << "";
        // The four rows from here show that both limits count as valid: 5 and 120 pass, 4 and 121
        // do not.
        QTest::newRow("ring 4") << true << "Sales" << "602" << one << false << "4" << ringTime;
        QTest::newRow("ring 5") << true << "Sales" << "602" << one << false << "5" << "";
        QTest::newRow("ring 120") << true << "Sales" << "602" << one << false << "120" << "";
        QTest::newRow("ring 121") << true << "Sales" << "602" << one << false << "121" << ringTime;
        QTest::newRow("ring empty") << true << "Sales" << "602" << one << false << "" << ringTime;
        QTest::newRow("ring negative") << true << "Sales" << "602" << one << false << "-20" << ringTime;
        QTest::newRow("ring NaN") << true << "Sales" << "602" << one << false << "NaN" << ringTime;
        QTest::newRow("ring Infinity") << true << "Sales" << "602" << one << false << "Infinity" << ringTime;
        // 20.5 lies between the limits and is still refused, so the ring time must be whole. No
        // default is put in for a text that cannot be used, as the empty row shows too.
        QTest::newRow("ring a fraction") << true << "Sales" << "602" << one << false << "20.5" << ringTime;
    }
    void problems()
    {
        QFETCH(bool, creating);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QStringList, members);
        QFETCH(bool, hadPeople);
        QFETCH(QString, ring);
        QFETCH(QString, problem);
        // Called on the class with no form behind it, so every input of the rules has to be passed
        // in, including whether the group had people when it was opened.
        QCOMPARE(RingGroupFormSheetState::problemFor(creating, name, number, members, hadPeople, ring), problem);
    }

    // A new group: the next free number, the people of every company for a company
    // administrator, members picked in ring order, and what goes out.
    void createsAGroup()
    {
        QVERIFY(signIn());
        // The service's answers to writes are set up before anything is pressed, so the save has a
        // reply waiting.
        h->answerWrites(kCreateRingGroup);
        RingGroupFormSheetState* form = open();
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("New ring group"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("One number that rings several people"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Add ring group"));
        // 600 and 601 are taken and 602 is the first gap. The suggestion fills it rather than
        // going on from the highest number, which would give 607.
        QCOMPARE(h->textOf(QStringLiteral("ringGroupNumberInput")), QStringLiteral("602"));
        QCOMPARE(h->textOf(QStringLiteral("ringGroupRingTimeInput")), QStringLiteral("25"));
        QCOMPARE(h->dropdownText(QStringLiteral("ringGroupStrategy")), QStringLiteral("Everyone at once"));
        QCOMPARE(h->dropdownText(QStringLiteral("ringGroupFallback")), QStringLiteral("Take a voicemail"));
        // The label follows the kind of fallback: a voicemail asks whose it is, while a queue asks
        // "Which one".
        QCOMPARE(h->textOf(QStringLiteral("ringGroupTargetDropdownLabel")), QStringLiteral("Whose voicemail"));
        // The chips are not offered to a company administrator, and there is nothing to delete
        // before the group has been saved.
        QVERIFY(!h->shown(QStringLiteral("ringGroupTenantChips")));
        QVERIFY(!h->shown(QStringLiteral("ringGroupDelete")));
        // 2001 is among them although it is the other company's person: this role has no company
        // chips to narrow the list by. The super_admin test below sees 2001 only after choosing
        // that company.
        for (const char* number : {"pick_1001", "pick_1002", "pick_1003", "pick_601", "pick_1500", "pick_2001"})
            QVERIFY2(h->shown(QString::fromLatin1(number)), number);

        QVERIFY(h->type(QStringLiteral("group_name"), QStringLiteral(" Sales Floor ")));
        // Clicked out of numeric order on purpose. If the members were sorted, or kept in the
        // order the chips stand, 1001 would come first and the check below would fail.
        h->click(QStringLiteral("pick_1002"));
        h->click(QStringLiteral("pick_1001"));
        h->click(QStringLiteral("pick_601"));
        QTRY_COMPARE(form->members(), (QStringList{"1002", "1001", "601"}));
        QTRY_COMPARE(h->textOf(QStringLiteral("extensionPickerOrder")), QStringLiteral("Order: 1002 → 1001 → 601"));
        // Unmarking keeps the others in their order.
        h->click(QStringLiteral("pick_1001"));
        QTRY_COMPARE(form->members(), (QStringList{"1002", "601"}));
        // Options are picked by the value that is sent and checked by the label that is shown, so
        // both sides of the choice are covered.
        QVERIFY(h->pick(QStringLiteral("ringGroupStrategy"), QStringLiteral("sequential")));
        QTRY_COMPARE(h->dropdownText(QStringLiteral("ringGroupStrategy")), QStringLiteral("One after another, in order"));
        QVERIFY(h->type(QStringLiteral("ringGroupRingTime"), QStringLiteral("30")));
        // Until now the fallback had its kind but no target; this picks whose voicemail it is.
        QVERIFY(h->pick(QStringLiteral("ringGroupTargetDropdown"), QStringLiteral("1002")));

        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateRingGroup), 1);
        const Json body = h->lastBody("POST", kCreateRingGroup);
        QCOMPARE(bodyText(body, "tenant_id"), QStringLiteral("tnt_1"));
        // The name was typed with blanks around it and goes out trimmed.
        QCOMPARE(bodyText(body, "name"), QStringLiteral("Sales Floor"));
        QCOMPARE(bodyText(body, "group_extension"), QStringLiteral("602"));
        QCOMPARE(bodyText(body, "strategy"), QStringLiteral("sequential"));
        QCOMPARE(bodyTexts(body, "members"), (QStringList{"1002", "601"}));
        // The 0 is returned if the key is missing, so a body without a ring time fails here
        // instead of passing unnoticed.
        QCOMPARE(body.value("ring_timeout", 0), 30);
        QCOMPARE(bodyText(body, "fallback_type"), QStringLiteral("voicemail"));
        QCOMPARE(bodyText(body, "fallback_target"), QStringLiteral("1002"));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("ringGroupFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Created Ring Group 602 (Sales Floor).")});
    }

    // Each kind of fallback offers its own destinations; another kind empties the target,
    // and hanging up hides it and sends none.
    void fallbackKinds()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateRingGroup);
        RingGroupFormSheetState* form = open();
        QVERIFY(form);
        // Reads the target's choices afresh on each call, so one lambda serves for every kind of
        // fallback picked below.
        const auto offered = [this] {
            QStringList out;
            for (const QVariant& v : h->item(QStringLiteral("ringGroupTarget"))->property("choices").toList())
                out << v.value<DestinationChoice>().value;
            return out;
        };
        // The form opens on voicemail, whose destinations are the same people, in the same order,
        // as the member chips.
        QCOMPARE(offered(), (QStringList{"1001", "1002", "1003", "601", "1500", "2001"}));
        QVERIFY(h->pick(QStringLiteral("ringGroupTargetDropdown"), QStringLiteral("1001")));
        QVERIFY(h->pick(QStringLiteral("ringGroupFallback"), QStringLiteral("queue")));
        // 1001 was picked as a person's voicemail. Kept under "queue" it would name something that
        // kind does not offer, so the change of kind has to empty it.
        QTRY_COMPARE(form->fallbackTarget(), QString());
        QCOMPARE(h->textOf(QStringLiteral("ringGroupTargetDropdownLabel")), QStringLiteral("Which one"));
        QCOMPARE(offered(), (QStringList{"500", "601", "700"}));
        QVERIFY(h->pick(QStringLiteral("ringGroupFallback"), QStringLiteral("ivr")));
        // Phone menus are offered by name, where people and queues are offered by number.
        QTRY_COMPARE(offered(), (QStringList{"Main Menu", "After Hours", "Riverside Menu"}));
        // A target is picked just before switching to hangup, so that the empty fallback_target in
        // the body shows it was dropped and not merely never chosen.
        QVERIFY(h->pick(QStringLiteral("ringGroupTargetDropdown"), QStringLiteral("After Hours")));
        QVERIFY(h->pick(QStringLiteral("ringGroupFallback"), QStringLiteral("hangup")));
        QTRY_VERIFY(!h->shown(QStringLiteral("ringGroupTarget")));

        // A name and one person are still needed to save. No target is picked, and for hanging up
        // none is asked for.
        QVERIFY(h->type(QStringLiteral("group_name"), QStringLiteral("Late Shift")));
        h->click(QStringLiteral("pick_1003"));
        QTRY_COMPARE(form->members(), QStringList{QStringLiteral("1003")});
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateRingGroup), 1);
        const Json body = h->lastBody("POST", kCreateRingGroup);
        QCOMPARE(bodyText(body, "fallback_type"), QStringLiteral("hangup"));
        QCOMPARE(bodyText(body, "fallback_target"), QString());
    }

    // An edit: the stored group as the sheet shows it; what goes out names neither the
    // number nor the company.
    void editsAGroup()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateRingGroup);
        RingGroupFormSheetState* form = open(QStringLiteral("rg_reception"));
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Reception"));
        // The number cannot be edited on a stored group, so it moves from a field into the
        // subtitle.
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Group number 600"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Save changes"));
        QVERIFY(!h->shown(QStringLiteral("ringGroupNumber")));
        QVERIFY(h->shown(QStringLiteral("ringGroupDelete")));
        QCOMPARE(h->textOf(QStringLiteral("group_nameInput")), QStringLiteral("Reception"));
        QCOMPARE(h->textOf(QStringLiteral("ringGroupRingTimeInput")), QStringLiteral("20"));
        QCOMPARE(h->dropdownText(QStringLiteral("ringGroupStrategy")), QStringLiteral("One after another, in order"));
        // The dropdown shows the number with the person's name, but only the number, 1001, is sent
        // below.
        QCOMPARE(h->dropdownText(QStringLiteral("ringGroupTargetDropdown")), QStringLiteral("1001 · Avery Admin"));
        QVERIFY(h->item(QStringLiteral("pick_1001"))->property("checked").toBool());
        QVERIFY(!h->item(QStringLiteral("pick_1003"))->property("checked").toBool());
        QCOMPARE(h->textOf(QStringLiteral("extensionPickerOrder")), QStringLiteral("Order: 1001 → 1002"));

        h->click(QStringLiteral("pick_1001"));
        QTRY_COMPARE(form->members(), QStringList{QStringLiteral("1002")});
        // One person is left, so there is no order to tell and the line disappears.
        QTRY_VERIFY(!h->shown(QStringLiteral("extensionPickerOrder")));
        QVERIFY(h->type(QStringLiteral("group_name"), QStringLiteral("Front Reception")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/ring-groups/rg_reception")), 1);
        const Json body = h->lastBody("PUT", QStringLiteral("/api/ring-groups/rg_reception"));
        QCOMPARE(bodyText(body, "name"), QStringLiteral("Front Reception"));
        QCOMPARE(bodyText(body, "strategy"), QStringLiteral("sequential"));
        QCOMPARE(bodyTexts(body, "members"), QStringList{QStringLiteral("1002")});
        QCOMPARE(body.value("ring_timeout", 0), 20);
        QCOMPARE(bodyText(body, "fallback_type"), QStringLiteral("voicemail"));
        QCOMPARE(bodyText(body, "fallback_target"), QStringLiteral("1001"));
        // The keys must be absent, not just empty: the group keeps its number and company because
        // the edit does not mention them.
        QVERIFY(!body.contains("group_extension"));
        QVERIFY(!body.contains("tenant_id"));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("ringGroupFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Updated Ring Group \"Front Reception\".")});
    }

    // Stored values open onto the sheet's choices where they stand for one, and otherwise
    // stay as they were: saved untouched, each goes back as the service keeps it.
    void storedValuesGoBack_data()
    {
        // The three "Shown" columns are the labels on the opened sheet and the three "Sent"
        // columns are the values in the saved body. Keeping them apart lets a row show a friendly
        // label while the raw value still goes back.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("strategyShown");
        QTest::addColumn<QString>("fallbackShown");
        QTest::addColumn<QString>("targetShown");
        QTest::addColumn<QString>("strategySent");
        QTest::addColumn<QString>("typeSent");
        QTest::addColumn<QString>("targetSent");
        // "ringall" is not one of the sheet's strategies, so it is shown with a note and sent back
        // unchanged. The stored target "main menu" matches the menu "Main Menu" apart from case,
        // so it takes that menu's spelling, both on the sheet and in the body.
        QTest::newRow("a strategy set on the web, a menu by another case")
            << "rg_sales" << "ringall (set on the web)" << "Open a phone menu" << "Main Menu" << "ringall" << "ivr"
            << "Main Menu";
        // The stored target is "601 Lobby Phone". It is recognised as the person with number 601,
        // shown in the current form of the label and sent as the bare number.
        QTest::newRow("an older label of a person")
            << "rg_lobby" << "Everyone at once" << "Call a person" << "601 · Lobby Phone" << "simultaneous"
            << "extension" << "601";
        // Neither value matches a choice. Both still have to be shown and sent as stored, or
        // saving some other change would quietly replace where the calls go.
        QTest::newRow("a kind the sheet does not offer, a target it does not know")
            << "rg_outside" << "Everyone at once" << "transfer (set on the web)" << "+13125550199" << "simultaneous"
            << "transfer" << "+13125550199";
        // The group and queue 700 belong to tnt_2 while a company administrator is signed in. The
        // queue is still found and shown by name.
        QTest::newRow("another company's queue")
            << "rg_riverside" << "Everyone at once" << "Join a queue" << "700 · Riverside Desk" << "simultaneous"
            << "queue" << "700";
    }
    void storedValuesGoBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, strategyShown);
        QFETCH(QString, fallbackShown);
        QFETCH(QString, targetShown);
        QFETCH(QString, strategySent);
        QFETCH(QString, typeSent);
        QFETCH(QString, targetSent);
        QVERIFY(signIn());
        h->answerWrites(kCreateRingGroup);
        // Each row names an existing id, so the sheet opens on that group and the save below is a
        // PUT to its path.
        RingGroupFormSheetState* form = open(id);
        QVERIFY(form);
        QCOMPARE(h->dropdownText(QStringLiteral("ringGroupStrategy")), strategyShown);
        QCOMPARE(h->dropdownText(QStringLiteral("ringGroupFallback")), fallbackShown);
        QCOMPARE(h->dropdownText(QStringLiteral("ringGroupTargetDropdown")), targetShown);
        // Nothing has been touched, so whatever differs between the stored and the sent values
        // comes from opening the sheet alone.
        h->click(QStringLiteral("formSheetSubmit"));
        const QString path = QStringLiteral("/api/ring-groups/") + id;
        QTRY_COMPARE(f.service->countOf("PUT", path), 1);
        const Json body = h->lastBody("PUT", path);
        QCOMPARE(bodyText(body, "strategy"), strategySent);
        QCOMPARE(bodyText(body, "fallback_type"), typeSent);
        QCOMPARE(bodyText(body, "fallback_target"), targetSent);
    }

    // A group that had no people may be saved so; the footer's rules otherwise hold, on the
    // sheet too, and nothing goes out while one fails.
    void problemsOnTheSheet()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateRingGroup);
        // This group has no members and hangs up when nobody answers, so it has no target to show,
        // and an empty member list is allowed.
        RingGroupFormSheetState* form = open(QStringLiteral("rg_empty"));
        QVERIFY(form);
        QVERIFY(!h->shown(QStringLiteral("ringGroupTarget")));
        QVERIFY(h->type(QStringLiteral("ringGroupRingTime"), QStringLiteral("NaN")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Ring time must be between 5 and 120 seconds."));
        QVERIFY(h->type(QStringLiteral("ringGroupRingTime"), QStringLiteral("-30")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Ring time must be between 5 and 120 seconds."));
        // Checked after both refused presses: neither of them may have reached the service.
        QCOMPARE(f.service->countOf("PUT", QStringLiteral("/api/ring-groups/rg_empty")), 0);
        QVERIFY(h->sheetShown(QStringLiteral("ringGroupFormSheet")));
        // Only the ring time is changed, and the same form now saves, which shows that the empty
        // member list was not what held it back.
        QVERIFY(h->type(QStringLiteral("ringGroupRingTime"), QStringLiteral("15")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/ring-groups/rg_empty")), 1);
        const Json body = h->lastBody("PUT", QStringLiteral("/api/ring-groups/rg_empty"));
        // The empty list is sent as it is, which the rules allow because the group had nobody when
        // it was opened.
        QCOMPARE(bodyTexts(body, "members"), QStringList{});
        QCOMPARE(body.value("ring_timeout", 0), 15);
        QCOMPARE(bodyText(body, "fallback_target"), QString());
    }

    // The platform administrator's company: the chips empty the members and the target,
    // and the people and destinations offered are that company's (and those of none).
    void companyChipsEmptyThePicks()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        h->answerWrites(kCreateRingGroup);
        // The companies arrive separately from the groups. The test waits for both of them before
        // opening the sheet, since the chips it clicks stand for them.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        RingGroupFormSheetState* form = open();
        QVERIFY(form);
        QTRY_VERIFY(h->shown(QStringLiteral("ringGroupTenantChips")));
        // Before a chip is clicked the form offers 1001 but not 2001, so the swap of people below
        // can be told from a list that showed everyone.
        QVERIFY(!h->shown(QStringLiteral("pick_2001")));
        h->click(QStringLiteral("pick_1001"));
        // A member and a target are both chosen first, so that the company change has something to
        // empty.
        QVERIFY(h->pick(QStringLiteral("ringGroupTargetDropdown"), QStringLiteral("1001")));
        QTRY_COMPARE(form->members(), QStringList{QStringLiteral("1001")});
        h->click(QStringLiteral("tenantChip_tnt_2"));
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        // These checks do not wait: once the form reports the new company, the old picks must
        // already be gone. Otherwise a save at that moment could send tnt_2 with a person from
        // tnt_1.
        QCOMPARE(form->members(), QStringList{});
        QCOMPARE(form->fallbackTarget(), QString());
        // The suggested number does not follow the company.
        QCOMPARE(form->number(), QStringLiteral("602"));
        // The chips on screen may follow the form's state a little later, so these two checks
        // wait.
        QTRY_VERIFY(h->shown(QStringLiteral("pick_2001")));
        QTRY_VERIFY(!h->shown(QStringLiteral("pick_1001")));
        QVERIFY(h->type(QStringLiteral("group_name"), QStringLiteral("Riverside Front")));
        h->click(QStringLiteral("pick_2001"));
        QVERIFY(h->pick(QStringLiteral("ringGroupTargetDropdown"), QStringLiteral("2001")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateRingGroup), 1);
        const Json body = h->lastBody("POST", kCreateRingGroup);
        // The company picked on the chips is sent, not the one the form opened with.
        QCOMPARE(bodyText(body, "tenant_id"), QStringLiteral("tnt_2"));
        QCOMPARE(bodyTexts(body, "members"), QStringList{QStringLiteral("2001")});
        QCOMPARE(bodyText(body, "fallback_target"), QStringLiteral("2001"));
    }

    // A refused save keeps the sheet, what was picked and the service's answer.
    void aRefusedSaveKeepsTheSheet()
    {
        QVERIFY(signIn());
        // A 409 for this one path takes the place of answerWrites, so the form passes its own
        // rules and is turned down by the service.
        f.service->on("POST", kCreateRingGroup, Reply::json(409, Json{{"error", "Group number 602 is taken."}}));
        RingGroupFormSheetState* form = open();
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("group_name"), QStringLiteral("Sales")));
        h->click(QStringLiteral("pick_1002"));
        QTRY_COMPARE(form->members(), QStringList{QStringLiteral("1002")});
        // Taken before the press, so the whole set of fields can be compared afterwards. The check
        // below makes sure the snapshot really holds the typed name and is not an empty list that
        // would match anything.
        const QStringList typed = h->fieldValues(QStringLiteral("ringGroupFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("group_nameInput: Sales")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Group number 602 is taken."));
        QCOMPARE(h->fieldValues(QStringLiteral("ringGroupFormSheet")), typed);
        // The form must leave its saving state after a failure as well as after a success.
        QVERIFY(!form->saving());
        QVERIFY(h->sheetShown(QStringLiteral("ringGroupFormSheet")));
        QCOMPARE(form->members(), QStringList{QStringLiteral("1002")});
        // The error is shown on the sheet alone: the controller keeps no action error and no
        // notice appears, so the user is not told twice.
        QVERIFY(!f.controller->lastActionError());
        QVERIFY(h->notices().isEmpty());
    }

    // The helper is given the title of the question and the path of the DELETE, so the test covers
    // the confirmation as well as the request. Afterwards the sheet closes, as it does after a
    // save, but the notice does not name the group.
    void deletesAfterConfirming()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateRingGroup);
        QVERIFY(open(QStringLiteral("rg_lobby")));
        QVERIFY(h->deleteAfterConfirming(QStringLiteral("Delete this ring group?"), QStringLiteral("/api/ring-groups/rg_lobby")));
        QTRY_VERIFY(!h->sheetShown(QStringLiteral("ringGroupFormSheet")));
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Deleted ring group.")});
    }

    // What the picker draws is what is saved, after every click and key: the chips drawn
    // with their check mark and the order line follow each toggle, the keyboard stays on the
    // chip it worked (Space, Return and Enter alike), and the body sends exactly that.
    void pickerShowsWhatIsSaved()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateRingGroup);
        RingGroupFormSheetState* form = open(QStringLiteral("rg_reception"));
        QVERIFY(form);
        // The test's own record of the members, starting from what is stored for Reception. Each
        // click or key is applied here first and then compared with the form, the drawn chips and
        // the order line.
        QStringList expected{"1001", "1002"};
        // Collects the numbers whose check mark can be seen, in the fixed order of this list. It
        // reads the drawn mark and not the form's members, since the point is to catch the two
        // disagreeing. A chip or mark that is not found counts as unmarked.
        const auto drawn = [this] {
            QStringList marked;
            for (const char* number : {"1001", "1002", "1003", "601", "1500", "2001"}) {
                QQuickItem* chip = h->item(QStringLiteral("pick_") + QString::fromLatin1(number));
                QQuickItem* check = PbxHarness::child(chip, QStringLiteral("filterChipCheck"));
                if (chip && chip->isVisible() && check && check->isVisible())
                    marked << QString::fromLatin1(number);
            }
            return marked;
        };
        // A hidden line reads as empty, which is what expectedLine() gives for fewer than two
        // members.
        const auto orderLine = [this] {
            return h->shown(QStringLiteral("extensionPickerOrder")) ? h->textOf(QStringLiteral("extensionPickerOrder")) : QString();
        };
        // Captures the list by reference, so it follows the changes made in the loops below.
        const auto expectedLine = [&expected] {
            return expected.size() > 1 ? QStringLiteral("Order: ") + expected.join(QStringLiteral(" → ")) : QString();
        };
        // drawn() knows which chips are marked but not their ring order, so both sides are sorted
        // before comparing. The list is taken by value, which leaves the order in expected
        // untouched.
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        // Clicks: add, add, remove, add back (now last), remove the first.
        for (const char* number : {"1003", "601", "1002", "1002", "1001"}) {
            // Starting from 1001, 1002 the list becomes 1001, 1002, 1003; then 601 is added; 1002
            // leaves and comes back last, giving 1001, 1003, 601, 1002; removing 1001 leaves 1003,
            // 601, 1002.
            const QString n = QString::fromLatin1(number);
            if (expected.contains(n))
                expected.removeAll(n);
            else
                expected << n;
            h->click(QStringLiteral("pick_") + n);
            QTRY_COMPARE(form->members(), expected);
            // The check marks and the order line are read without waiting, so the window has to
            // settle first.
            QVERIFY(waitForLayout(h->window.get()));
            QCOMPARE(sorted(drawn()), sorted(expected));
            QCOMPARE(orderLine(), expectedLine());
        }
        // Keys: each works the chip in focus, and the focus stays on it.
        QQuickWindow* w = h->window.get();
        int round = 0;
        // Starting from 1003, 601, 1002: Space adds 1500, Return removes 1003, Enter removes 1500
        // and Space adds 1003 again at the end. That leaves 601, 1002, 1003.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // The chips take turns, so the focus has to move to another one before each key and
            // cannot simply have stayed from the round before.
            const QString n = round % 2 == 0 ? QStringLiteral("1500") : QStringLiteral("1003");
            ++round;
            QQuickItem* chip = tabTo(w, QStringLiteral("pick_") + n);
            QVERIFY2(chip, qPrintable(n));
            if (expected.contains(n))
                expected.removeAll(n);
            else
                expected << n;
            pressKey(w, key);
            QTRY_COMPARE(form->members(), expected);
            QVERIFY(waitForLayout(h->window.get()));
            QCOMPARE(sorted(drawn()), sorted(expected));
            QCOMPARE(orderLine(), expectedLine());
            // Checked before the next line dereferences it. If a toggle rebuilt the chips, the
            // focused one would be lost and keyboard users would have to start over.
            QVERIFY(w->activeFocusItem());
            QCOMPARE(w->activeFocusItem()->objectName(), QStringLiteral("pick_") + n);
        }
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/ring-groups/rg_reception")), 1);
        // Compared without sorting: the order sent is the order in which people ring.
        QCOMPARE(bodyTexts(h->lastBody("PUT", QStringLiteral("/api/ring-groups/rg_reception")), "members"), expected);
    }

    // Tab reaches every control; Space marks a person, Return saves.
    void keyboardReachesTheForm()
    {
        QVERIFY(signIn());
        h->answerWrites(kCreateRingGroup);
        RingGroupFormSheetState* form = open(QStringLiteral("rg_reception"));
        QVERIFY(form);
        // Lists only what an edit shows: the number field is hidden for a stored group, while the
        // delete button is there. 2001 is included to show that Tab also reaches the chips further
        // on.
        for (const char* name : {"group_nameInput", "pick_1001", "pick_2001", "ringGroupStrategyBox",
                                 "ringGroupRingTimeInput", "ringGroupFallbackBox", "ringGroupTargetDropdownBox",
                                 "deleteButton", "formSheetSubmit"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("pick_1003")));
        pressKey(h->window.get(), Qt::Key_Space);
        // The person marked by key is added at the end, just as with a click.
        QTRY_COMPARE(form->members(), (QStringList{"1001", "1002", "1003"}));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/ring-groups/rg_reception")), 1);
        QCOMPARE(bodyTexts(h->lastBody("PUT", QStringLiteral("/api/ring-groups/rg_reception")), "members"),
                 (QStringList{"1001", "1002", "1003"}));
    }
};

QUORVEX_TEST_MAIN(TestRingGroupFormSheet)
#include "tst_ring_group_form_sheet.moc"
