// The conference sheet over the real controller and the fake service, opened as the hub
// opens it and driven by objectName: a new room with the default PINs of the settings, an
// edit that keeps the room number and sends no company, the PIN rules of an edit, numbers
// sent as typed or refused, the delete behind its dialog, a refusal that keeps the sheet,
// and the keyboard.

#include "config/app_config.h"
#include "screens/pbx/conference_form_sheet_state.h"
#include "screens/pbx/quick_sheet_harness.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {
const QString kRooms = QStringLiteral("/api/conferences");
}

// Qt Test runs the private slots as tests, with init and cleanup around each one and around each
// data row, so no room, reply or request count carries over. The helpers above the slots are no
// tests. A test calls signIn, then open, drives the fields, and reads the outcome from the
// requests the fake service recorded and from what the sheet shows.
class TestConferenceFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Built on f, so it must be gone before f is torn down; cleanup keeps that order.
    std::unique_ptr<PbxHarness> h;

    // Finds the room in the list the controller has loaded, so signIn must have passed first. With
    // no id, or one that is not in the list, the variant stays invalid and the sheet opens for a
    // new room.
    ConferenceFormSheetState* open(const QString& roomId = QString())
    {
        QVariant existing;
        for (const PbxConference& room : f.controller->admin()->conferences())
            if (room.id == roomId)
                existing = QVariant::fromValue(room);
        return quickFormOf<ConferenceFormSheetState>(h->openSheet(SheetCatalog::ConferenceForm, existing));
    }
    bool shown() const { return quickSheetShown(*h, "conferenceFormSheet"); }
    // Returns true only once the controller holds three rooms: open copies a room out of that
    // list, and opened sooner an edit would silently become a new room. The wait starts only if
    // the sign-in worked, and a timeout gives false, which fails the caller's QVERIFY.
    bool signIn(const QString& role = QStringLiteral("tenant_admin"))
    {
        serveQuickLists(*f.service);
        // The replies are in place before the sign-in starts. A test that wants a refusal sets its
        // own POST reply after this call.
        f.service->on("POST", kRooms, Reply::json(201, Json{{"id", "conf_new"}}));
        f.service->on("PUT", kRooms + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
        f.service->on("DELETE", kRooms + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
        return h->signInAndShow(role) && QTest::qWaitFor([this] { return f.controller->admin()->conferences().size() == 3; });
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        // The harness takes the fixture as its base, so the fixture is set up first.
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // The reverse of init: the window and sheet go while the controller and the service they
        // use still exist.
        h.reset();
        f.tearDown();
    }

    // The default PINs are settings of the application, four digits each.
    void defaultPinsAreSettings()
    {
        // Other tests here expect the same digits as literals: createsUntouched both PINs,
        // editsARoom the moderator's. A change of either setting has to be made there too.
        QCOMPARE(AppConfig::defaultConferenceMemberPin(), QStringLiteral("7302"));
        QCOMPARE(AppConfig::defaultConferenceModeratorPin(), QStringLiteral("6184"));
    }

    // Untouched: number 3010, the two default PINs, 25 members, recording on, the user's
    // company; no status and no delete.
    void createsUntouched()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+ Add Conference Room"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Create Conference Bridge"));
        QVERIFY(!h->shown(QStringLiteral("conferenceStatus")));
        QVERIFY(!h->shown(QStringLiteral("conferenceDelete")));
        QVERIFY(h->item(QStringLiteral("conferenceNumberInput"))->isEnabled());
        h->click(QStringLiteral("formSheetSubmit"));
        // The request leaves some time after the click, so the count is waited for; only then is
        // there a body to read.
        QTRY_COMPARE(f.service->countOf("POST", kRooms), 1);
        const Json sent = lastBodyOf(*f.service, "POST", kRooms);
        // sentAs gives the value as JSON text, so the type is checked along with the content:
        // "\"3010\"" is a string with its quotes, while the 25 below must be a number.
        QCOMPARE(sentAs(sent, "tenant_id"), QStringLiteral("\"tnt_1\""));
        QCOMPARE(sentAs(sent, "name"), QStringLiteral("\"Executive Conference Bridge\""));
        QCOMPARE(sentAs(sent, "room_number"), QStringLiteral("\"3010\""));
        QCOMPARE(sentAs(sent, "member_pin"), QStringLiteral("\"7302\""));
        QCOMPARE(sentAs(sent, "moderator_pin"), QStringLiteral("\"6184\""));
        QCOMPARE(sentAs(sent, "max_members"), QStringLiteral("25"));
        QCOMPARE(sentAs(sent, "record_conference"), QStringLiteral("true"));
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(),
                     QStringList{QStringLiteral("Created Conference Bridge 3010 (Executive Conference Bridge).")});
    }

    // The range in the label is a hint: 500 and 1 go as typed; PINs go trimmed, empty too.
    void sentAsTyped_data()
    {
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("sent");
        QTest::newRow("above the range") << "500" << "500";
        QTest::newRow("below the range") << "1" << "1";
        // A text that is no number falls back to 25, the value an untouched form sends, and is not
        // refused.
        QTest::newRow("no number") << "lots" << "25";
    }
    void sentAsTyped()
    {
        QFETCH(QString, max);
        QFETCH(QString, sent);
        QVERIFY(signIn());
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("conferenceMaxMembers"), max));
        // Three spaces trim to an empty text, which is sent as "" and does not bring back the
        // default 7302.
        QVERIFY(h->type(QStringLiteral("conferenceMemberPin"), QStringLiteral("   ")));
        QVERIFY(h->type(QStringLiteral("conferenceModeratorPin"), QStringLiteral(" 9999 ")));
        QVERIFY(h->type(QStringLiteral("conferenceNumber"), QStringLiteral(" 3020 ")));
        // Recording starts switched on, so one click turns it off and the body must say false.
        h->click(QStringLiteral("conferenceRecord"));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kRooms), 1);
        const Json body = lastBodyOf(*f.service, "POST", kRooms);
        QCOMPARE(sentAs(body, "max_members"), sent);
        QCOMPARE(sentAs(body, "member_pin"), QStringLiteral("\"\""));
        QCOMPARE(sentAs(body, "moderator_pin"), QStringLiteral("\"9999\""));
        QCOMPARE(sentAs(body, "room_number"), QStringLiteral("\"3020\""));
        QCOMPARE(sentAs(body, "record_conference"), QStringLiteral("false"));
    }

    // No name, no number, a negative or NaN maximum: refused at the field with its
    // message, the field takes the keyboard, nothing is sent.
    void refusedAtTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "conferenceName" << " " << "Enter a room name.";
        QTest::newRow("no number") << "conferenceNumber" << "  " << "Enter a room extension.";
        QTest::newRow("negative maximum") << "conferenceMaxMembers" << "-4"
                                          << "Max Members must be a whole number of 0 or more.";
        // Unlike "lots" in sentAsTyped, which becomes 25, the text "NaN" is refused with the same
        // message as a negative number.
        QTest::newRow("NaN maximum") << "conferenceMaxMembers" << "NaN"
                                     << "Max Members must be a whole number of 0 or more.";
    }
    void refusedAtTheField()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QVERIFY(signIn());
        QVERIFY(open());
        // A valid name and number go in first, so the row's own text is the only fault. For "no
        // name" the field is typed twice, and the later " " replaces "Board Room".
        QVERIFY(h->type(QStringLiteral("conferenceName"), QStringLiteral("Board Room")));
        QVERIFY(h->type(QStringLiteral("conferenceNumber"), QStringLiteral("3011")));
        QVERIFY(h->type(field, typed));
        QVERIFY(pressIsRefusedAt(*h, kRooms, "conferenceFormSheet", field, message));
    }

    // An edit: the room's values, a room without a moderator PIN shows the default and sends
    // it, an empty member PIN stays empty; the number cannot change and is not sent, nor is
    // the company; the status goes.
    void editsARoom()
    {
        // Signed in as the platform administrator, so that the missing company chips below are
        // checked for that role and not just for a company's own.
        QVERIFY(signIn(QStringLiteral("super_admin")));
        ConferenceFormSheetState* form = open(QStringLiteral("conf_staff"));
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Edit Conference 3002"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Update Conference"));
        QCOMPARE(h->textOf(QStringLiteral("conferenceNameInput")), QStringLiteral("All-Staff Morning Call"));
        QCOMPARE(h->textOf(QStringLiteral("conferenceNumberInput")), QStringLiteral("3002"));
        QVERIFY(!h->item(QStringLiteral("conferenceNumberInput"))->isEnabled());
        QCOMPARE(h->textOf(QStringLiteral("conferenceMemberPinInput")), QString());
        // The served room has no moderator PIN, so the form fills in the default, and the update
        // below sends 6184 although nobody typed it. The empty member PIN above gets no such
        // default.
        QCOMPARE(h->textOf(QStringLiteral("conferenceModeratorPinInput")), QStringLiteral("6184"));
        QCOMPARE(h->textOf(QStringLiteral("conferenceMaxMembersInput")), QStringLiteral("40"));
        QCOMPARE(h->textOf(QStringLiteral("conferenceStatusText")), QStringLiteral("Inactive"));
        QVERIFY(h->item(QStringLiteral("conferenceRecord"))->property("checked").toBool());
        QVERIFY(h->shown(QStringLiteral("conferenceDelete")));
        // The company is the room's: no chips when editing.
        QVERIFY(!h->shown(QStringLiteral("conferenceTenantChips")));
        // Goes past the disabled input straight to the state object: the setter itself has to
        // ignore a new number while editing, so 9999 leaves 3002 in place.
        form->setRoomNumber(QStringLiteral("9999"));
        QCOMPARE(form->roomNumber(), QStringLiteral("3002"));

        // The room was served as inactive, so "active" in the body can only come from this pick.
        QVERIFY(h->pick(QStringLiteral("conferenceStatus"), QStringLiteral("active")));
        QVERIFY(h->type(QStringLiteral("conferenceName"), QStringLiteral(" Morning Huddle ")));
        h->click(QStringLiteral("formSheetSubmit"));
        const QString path = kRooms + QStringLiteral("/conf_staff");
        QTRY_COMPARE(f.service->countOf("PUT", path), 1);
        const Json sent = lastBodyOf(*f.service, "PUT", path);
        QCOMPARE(sentAs(sent, "name"), QStringLiteral("\"Morning Huddle\""));
        QCOMPARE(sentAs(sent, "member_pin"), QStringLiteral("\"\""));
        QCOMPARE(sentAs(sent, "moderator_pin"), QStringLiteral("\"6184\""));
        QCOMPARE(sentAs(sent, "max_members"), QStringLiteral("40"));
        QCOMPARE(sentAs(sent, "record_conference"), QStringLiteral("true"));
        QCOMPARE(sentAs(sent, "status"), QStringLiteral("\"active\""));
        // The key must be absent altogether; an empty text would not pass.
        QVERIFY(!json::get(sent, "room_number"));
        QVERIFY(!json::get(sent, "tenant_id"));
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Updated Conference \"Morning Huddle\".")});
    }

    // The delete asks first; cancelled, nothing goes; confirmed, the room's id.
    void deletesAfterConfirming()
    {
        QVERIFY(signIn());
        QVERIFY(open(QStringLiteral("conf_partners")));
        h->click(QStringLiteral("deleteButton"));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteTitle")), QStringLiteral("Delete this conference room?"));
        h->click(QStringLiteral("confirmDeleteCancel"));
        QTRY_VERIFY(!h->shown(QStringLiteral("confirmDeleteAction")));
        // A request that must not happen cannot be waited for. The round trip gives a DELETE sent
        // by mistake time to reach the service before the count is read as 0.
        QVERIFY(f.roundTrip());
        const QString path = kRooms + QStringLiteral("/conf_partners");
        QCOMPARE(f.service->countOf("DELETE", path), 0);
        QVERIFY(shown());
        // The same sheet asks again after a cancel, and the count of 1 below shows that only the
        // confirmed press was sent.
        h->click(QStringLiteral("deleteButton"));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        h->click(QStringLiteral("confirmDeleteAction"));
        QTRY_COMPARE(f.service->countOf("DELETE", path), 1);
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Deleted conference bridge.")});
    }

    void refusalKeepsTheSheet()
    {
        QVERIFY(signIn());
        // Set after signIn, because it has to take the place of the 201 reply registered there.
        f.service->on("POST", kRooms, Reply::json(409, Json{{"error", "Room 3000 is already in use."}}));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("conferenceNumber"), QStringLiteral("3000")));
        const QStringList typed = h->fieldValues(QStringLiteral("conferenceFormSheet"));
        // Shows that the snapshot really holds the typed text; two empty lists would also compare
        // equal further down.
        QVERIFY(typed.contains(QStringLiteral("conferenceNumberInput: 3000")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Room 3000 is already in use."));
        QVERIFY(shown());
        QCOMPARE(h->fieldValues(QStringLiteral("conferenceFormSheet")), typed);
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Create Conference Bridge"));
        QVERIFY(h->notices().isEmpty());
    }

    void keyboardReachesTheForm()
    {
        QVERIFY(signIn());
        // An existing room, so that the status box and the delete button are there to be reached.
        // The number input is left out of the list because it is disabled in an edit.
        QVERIFY(open(QStringLiteral("conf_partners")));
        for (const char* name : {"conferenceNameInput", "conferenceMemberPinInput", "conferenceModeratorPinInput",
                                 "conferenceMaxMembersInput", "conferenceStatusBox", "conferenceRecord",
                                 "deleteButton", "formSheetSubmit", "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("conferenceRecord")));
        // Space flips the switch. The room conf_partners starts with recording off, so the PUT
        // must carry true.
        pressKey(h->window.get(), Qt::Key_Space);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        const QString path = kRooms + QStringLiteral("/conf_partners");
        QTRY_COMPARE(f.service->countOf("PUT", path), 1);
        QCOMPARE(sentAs(lastBodyOf(*f.service, "PUT", path), "record_conference"), QStringLiteral("true"));
    }
};

// The .moc include after this line is needed because a class with Q_OBJECT is defined in a .cpp;
// without it the meta-object code is missing and the program does not link.
QUORVEX_TEST_MAIN(TestConferenceFormSheet)
#include "tst_conference_form_sheet.moc"
