// The phone menu sheet over the real controller and the fake service, opened as the PBX
// pages open it and driven by objectName: stored keys read back onto what they do (on a
// table), the footer's rules, a new menu and what it sends, the twelve keys, an edit that
// keeps what the service stored beside the keys (a switched-off key goes back as no
// action, never as "null"), the company chips, a refused save and the delete.

#include "screens/pbx/ivr_form_sheet_state.h"
#include "screens/pbx/pbx_harness.h"
#include "support/test_main.h"

#include <QPointer>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Creating posts to the collection path, while an edit or a delete goes to the path with the
// menu's id, so request counts for the two never mix.
const QString kCreateIvr = QStringLiteral("/api/ivrs");
const QString kMain = QStringLiteral("/api/ivrs/ivr_main");

// A missing field and a field that is not text both come back as "<absent>", so an expected empty
// string matches only when an empty string was really sent. That is what "4 hangup:" in
// createsAMenu proves about the param of a hangup key.
QString ivrText(const Json& body, const char* key)
{
    const Json* v = json::get(body, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QStringLiteral("<absent>");
}

// "key action:param" per entry of the digit actions sent, "key null" for no action.
QStringList actionsSent(const Json& body)
{
    QStringList out;
    const Json* actions = json::get(body, "digit_actions");
    if (!actions || !actions->is_object())
        return {QStringLiteral("<none>")};
    // Entries keep the order of the sent object and are not sorted: editsAMenu expects 9, then 0,
    // then 8. The "_settings" object is skipped here and has to be checked on its own. A value
    // that is neither null nor an object adds no entry, so a key sent as plain text shows up as
    // missing from the list.
    for (auto it = actions->begin(); it != actions->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (it.value().is_null())
            out << key + QStringLiteral(" null");
        else if (it.value().is_object() && key != QLatin1String("_settings"))
            out << key + QLatin1Char(' ') + ivrText(it.value(), "action") + QLatin1Char(':') + ivrText(it.value(), "param");
    }
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so the fixture
// and the harness are set up anew every time and no test may count on requests or menus left by
// another.
class TestIvrFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Built on f, so it has to go before f is torn down. Its place after f in the class gives the
    // same order if the object is destroyed without cleanup().
    std::unique_ptr<PbxHarness> h;

    // Passes a null sheet on as a null form, so a test can wrap the opening call in it and needs
    // one QVERIFY for both a sheet that did not open and one without its state object.
    IvrFormSheetState* formOf(QObject* sheet) const { return sheet ? sheet->findChild<IvrFormSheetState*>() : nullptr; }
    // Looks the sheet up afresh on each call and keeps no pointer, so the QTRY loops get false
    // both when the closed sheet is hidden and when it is gone.
    bool sheetShown() const
    {
        QObject* sheet = h->window->findChild<QObject*>(QStringLiteral("ivrFormSheet"));
        return sheet && sheet->property("visible").toBool();
    }
    // The row counts from 0 and is not the key: in a new menu row 0 holds key 1, and row 4 in
    // twelveKeys holds key 5.
    QQuickItem* card(int row) const { return h->item(QStringLiteral("keyCard%1").arg(row)); }
    // The cards repeat the same object names, so a lookup over the whole window could hit another
    // card's control; this one stays inside the card of the row.
    QQuickItem* in(int row, const char* name) const { return PbxHarness::child(card(row), QString::fromLatin1(name)); }
    // "key action target" per key of the sheet, as shown.
    QStringList keysShown(IvrFormSheetState* form) const
    {
        // Read from the form's state in row order, not from the text on screen. A key without a
        // target leaves a trailing blank, which is why the tests expect "1 extension " and "4
        // hangup ".
        QStringList out;
        for (const MenuKey* k : form->keys()->keys())
            out << k->key() + QLatin1Char(' ') + k->action() + QLatin1Char(' ') + k->target();
        return out;
    }
    // Gives a null Json when nothing was sent. Requests go out after the click returns, so the
    // tests wait on countOf() before they read the body.
    Json lastBody(const QByteArray& method, const QString& path) const
    {
        const QList<RecordedRequest> sent = f.service->requestsTo(method, path);
        return sent.isEmpty() ? Json() : sent.last().json();
    }
    // Has to be called before the save or delete under test. The wildcard paths cover whichever
    // menu id is written to. aRefusedSaveKeepsTheSheet leaves this out and registers its own
    // answer to the POST.
    void answerWrites()
    {
        f.service->on("POST", kCreateIvr, Reply::json(201, Json{{"id", "ivr_new"}}));
        f.service->on("PUT", QStringLiteral("/api/ivrs/*"), Reply::json(Json{{"ok", true}}));
        f.service->on("DELETE", QStringLiteral("/api/ivrs/*"), Reply::json(Json{{"ok", true}}));
    }

private Q_SLOTS:
    void init()
    {
        // The harness is handed the fixture, so the fixture has to be set up first; cleanup()
        // takes them down in the reverse order.
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        h.reset();
        f.tearDown();
    }

    // A stored "transfer:" does not say whether its number is a queue, a ring group, a person or
    // an outside line, so the reading has to look the number up. The rows fix the precedence (601
    // is both a queue and an extension and reads as the queue) and the fallback: what matches
    // nothing becomes a transfer.
    void readMenuKey_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::newRow("a queue's number") << "transfer:500" << "tnt_1" << "queue" << "500";
        QTest::newRow("a queue and an extension: the queue") << "transfer:601" << "tnt_1" << "queue" << "601";
        QTest::newRow("a ring group's number") << "transfer:600" << "tnt_1" << "ring_group" << "600";
        QTest::newRow("a person's number") << "transfer:1001" << "tnt_1" << "extension" << "1001";
        QTest::newRow("the short form of a person") << "ext:1002" << "tnt_1" << "extension" << "1002";
        QTest::newRow("an outside number") << "transfer:+13125550199" << "tnt_1" << "transfer" << "+13125550199";
        // The same stored text is read twice. Under scope tnt_1 the extension 2001 is not found,
        // so it falls back to an outside number; with an empty scope no company is ruled out and
        // it reads as an extension.
        QTest::newRow("another company's extension, scoped") << "transfer:2001" << "tnt_1" << "transfer" << "2001";
        QTest::newRow("another company's extension, unscoped") << "transfer:2001" << "" << "extension" << "2001";
        QTest::newRow("a voicemail box") << "voicemail:1001" << "tnt_1" << "voicemail" << "1001";
        QTest::newRow("another menu") << "ivr:ivr_after" << "tnt_1" << "ivr" << "ivr_after";
        QTest::newRow("hanging up") << "hangup" << "tnt_1" << "hangup" << "";
        QTest::newRow("queue written out") << "queue:500" << "tnt_1" << "queue" << "500";
        // For an action that is not known the whole stored text becomes the target, "dial:77" and
        // not "77". The number rule in problems_data then refuses it, so such a key cannot be
        // saved unnoticed.
        QTest::newRow("an action outside the table") << "dial:77" << "tnt_1" << "transfer" << "dial:77";
        // The target is not trimmed on reading: " 601" is not equal to 601, so neither the queue
        // nor the extension matches, and the blank stays in the target.
        QTest::newRow("a target with a blank matches nothing") << "transfer: 601" << "tnt_1" << "transfer" << " 601";
        QTest::newRow("a bare transfer") << "transfer" << "tnt_1" << "transfer" << "";
        // Splitting at every colon would cut the target down to "sip"; here all that follows the
        // first colon, "sip:front@clinic", is the target.
        QTest::newRow("only the first colon splits") << "transfer:sip:front@clinic" << "tnt_1" << "transfer" << "sip:front@clinic";
    }
    void readMenuKey()
    {
        QFETCH(QString, stored);
        QFETCH(QString, scope);
        QFETCH(QString, action);
        QFETCH(QString, target);
        // The numbers are looked up in the lists the controller holds, so it has to be signed in
        // with its extensions loaded; with empty lists 1001 could not be told from an outside
        // number.
        if (f.controller->admin()->extensions().isEmpty())
            QVERIFY(h->signInAndShow());
        const IvrFormSheetState::KeyDraft key = IvrFormSheetState::_readMenuKey(*f.controller->admin(), QStringLiteral("1"), stored, scope);
        QCOMPARE(key.key, QStringLiteral("1"));
        QCOMPARE(key.action, action);
        QCOMPARE(key.target, target);
    }

    // problemFor() gives one message, or an empty text when the form may be saved. The rows fix
    // the limits of each rule and, where two rules fail at once, which message comes out.
    void problems_data()
    {
        using K = IvrFormSheetState::KeyDraft;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<QList<K>>("keys");
        QTest::addColumn<QString>("problem");
        const QString waiting = QStringLiteral("Waiting time must be between 1 and 30 seconds.");
        // A key that breaks no rule, so that the rows using it can fail only on the name or the
        // waiting time.
        const QList<K> one{{"1", "queue", "500"}};
        // A name of blanks counts as no name.
        QTest::newRow("no name") << " " << "5" << one << "Give the menu a name.";
        QTest::newRow("wait 0") << "Main" << "0" << one << waiting;
        QTest::newRow("wait 31") << "Main" << "31" << one << waiting;
        QTest::newRow("wait empty") << "Main" << "" << one << waiting;
        // The whole text has to be a number: "5s" is not read as 5, and "2.5" below is not rounded
        // or cut to 2. Blanks at the ends are allowed, as " 30 " shows.
        QTest::newRow("wait 5s") << "Main" << "5s" << one << waiting;
        QTest::newRow("wait negative") << "Main" << "-5" << one << waiting;
        QTest::newRow("wait NaN") << "Main" << "NaN" << one << waiting;
        QTest::newRow("wait a fraction") << "Main" << "2.5" << one << waiting;
        QTest::newRow("wait 1") << "Main" << "1" << one << "";
        QTest::newRow("wait 30 with blanks") << "Main" << " 30 " << one << "";
        QTest::newRow("no keys") << "Main" << "5" << QList<K>{} << "";
        // Two rules fail here. The first entry for key 3 has no target and is reported before the
        // second entry for key 3 is reached. Checking all keys for repeats first would give "Key 3
        // is used twice." instead.
        QTest::newRow("a key used twice, reported at the second")
            << "Main" << "5" << QList<K>{{"3", "queue", ""}, {"1", "queue", "500"}, {"3", "hangup", ""}}
            << "Choose where key 3 goes.";
        // A hangup key skips the target rule but still counts as a use of its digit, so the second
        // 3 is caught.
        QTest::newRow("hangup keys take part in the twice check")
            << "Main" << "5" << QList<K>{{"3", "hangup", ""}, {"3", "hangup", ""}} << "Key 3 is used twice.";
        QTest::newRow("no target") << "Main" << "5" << QList<K>{{"*", "extension", "  "}} << "Choose where key * goes.";
        QTest::newRow("hangup needs none") << "Main" << "5" << QList<K>{{"#", "hangup", ""}} << "";
        // The rows from here on bound the outside number: "+12" passes with two digits and "1"
        // fails, fifteen digits pass and sixteen fail. A leading plus is allowed and not counted,
        // so "+123456789012345" passes at sixteen characters.
        QTest::newRow("a short outside number") << "Main" << "5" << QList<K>{{"2", "transfer", "+12"}} << "";
        QTest::newRow("an extension as outside number") << "Main" << "5" << QList<K>{{"2", "transfer", "1001"}} << "";
        QTest::newRow("one digit") << "Main" << "5" << QList<K>{{"2", "transfer", "1"}}
                                   << "Key 2 needs a phone number, digits only.";
        QTest::newRow("a letter") << "Main" << "5" << QList<K>{{"2", "transfer", "12a"}}
                                  << "Key 2 needs a phone number, digits only.";
        QTest::newRow("sixteen digits") << "Main" << "5" << QList<K>{{"2", "transfer", "1234567890123456"}}
                                        << "Key 2 needs a phone number, digits only.";
        QTest::newRow("fifteen digits with a plus") << "Main" << "5" << QList<K>{{"2", "transfer", "+123456789012345"}} << "";
        QTest::newRow("an unknown action read as a number") << "Main" << "5" << QList<K>{{"7", "transfer", "dial:77"}}
                                                            << "Key 7 needs a phone number, digits only.";
    }
    void problems()
    {
        QFETCH(QString, name);
        QFETCH(QString, wait);
        QFETCH(QList<IvrFormSheetState::KeyDraft>, keys);
        QFETCH(QString, problem);
        QCOMPARE(IvrFormSheetState::problemFor(name, wait, keys), problem);
    }

    void keyMap()
    {
        // Targets are trimmed (" 500 " gives "queue:500"), a hangup has no colon and no target,
        // and the keys stay in the order given. The map still holds the sheet's own action names:
        // "queue:500" here, while createsAMenu finds a queue sent as a transfer to 500.
        const TextMap map = IvrFormSheetState::keyMap({{"1", "queue", " 500 "}, {"0", "hangup", ""}, {"#", "ivr", "ivr_after"}});
        QCOMPARE(map.keys(), (QStringList{"1", "0", "#"}));
        QCOMPARE(map.value(QStringLiteral("1")), QStringLiteral("queue:500"));
        QCOMPARE(map.value(QStringLiteral("0")), QStringLiteral("hangup"));
        QCOMPARE(map.value(QStringLiteral("#")), QStringLiteral("ivr:ivr_after"));
    }

    // A new menu: one key to fill, the greeting chips, keys of every kind; what goes out,
    // and the answer on the page.
    void createsAMenu()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        IvrFormSheetState* form = formOf(h->openIvr());
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("New phone menu"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Callers press a key to choose where to go"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Add phone menu"));
        QCOMPARE(h->textOf(QStringLiteral("ivrSoundFileInput")), QStringLiteral("ivr/ivr-welcome.wav"));
        QCOMPARE(h->textOf(QStringLiteral("ivrWaitInput")), QStringLiteral("5"));
        // The on/off switch and the delete button are for a stored menu only; editsAMenu and
        // deletesAfterConfirming use them.
        QVERIFY(!h->shown(QStringLiteral("ivrMenuOn")));
        QVERIFY(!h->shown(QStringLiteral("ivrDelete")));
        // The sheet opens with key 1 set to a person but without a target, so a new menu cannot be
        // saved untouched.
        QCOMPARE(keysShown(form), QStringList{QStringLiteral("1 extension ")});
        QCOMPARE(PbxHarness::child(in(0, "keyAction"), QStringLiteral("keyActionText"))->property("text").toString(),
                 QStringLiteral("Call a person"));

        // The first six recordings; one without an address puts its name.
        QVERIFY(h->shown(QStringLiteral("ivrRecording5")));
        // The seventh recording has no item at all, so this looks for the item and not for its
        // visibility.
        QVERIFY(!h->item(QStringLiteral("ivrRecording6")));
        h->click(QStringLiteral("ivrRecording1"));
        QTRY_COMPARE(h->textOf(QStringLiteral("ivrSoundFileInput")), QStringLiteral("Prompt 2"));
        // The second choice replaces the first one's text, and this path is the one expected in
        // the body below.
        h->click(QStringLiteral("ivrRecording2"));
        QTRY_COMPARE(h->textOf(QStringLiteral("ivrSoundFileInput")), QStringLiteral("ivr/prompt-3.wav"));

        // The blanks around the name are typed on purpose: the body has to carry it trimmed.
        QVERIFY(h->type(QStringLiteral("menu_name"), QStringLiteral(" Front Desk Menu ")));
        QVERIFY(h->pick(in(0, "keyDestinationDropdown"), QStringLiteral("1002")));
        h->click(QStringLiteral("ivrAddKey"));
        // The card appears some time after the click, so each new row is waited for before its
        // controls are looked up.
        QTRY_VERIFY(card(1));
        QVERIFY(h->pick(in(1, "keyAction"), QStringLiteral("queue")));
        QVERIFY(h->pick(in(1, "keyDestinationDropdown"), QStringLiteral("500")));
        h->click(QStringLiteral("ivrAddKey"));
        QTRY_VERIFY(card(2));
        QVERIFY(h->pick(in(2, "keyAction"), QStringLiteral("transfer")));
        // An outside number is typed and not picked, so the number field has to be visible before
        // it can take keys. For a hangup neither the field nor the dropdown is shown, as there is
        // nothing to fill in.
        QTRY_VERIFY(in(2, "key_number")->isVisible());
        QVERIFY(typeInto(h->window.get(), in(2, "key_numberInput"), QStringLiteral("+13125550199")));
        h->click(QStringLiteral("ivrAddKey"));
        QTRY_VERIFY(card(3));
        QVERIFY(h->pick(in(3, "keyAction"), QStringLiteral("hangup")));
        QTRY_VERIFY(!in(3, "keyDestination")->isVisible());
        QVERIFY(!in(3, "key_number")->isVisible());
        h->click(QStringLiteral("ivrAddKey"));
        QTRY_VERIFY(card(4));
        QVERIFY(h->pick(in(4, "keyAction"), QStringLiteral("ivr")));
        QVERIFY(h->pick(in(4, "keyDestinationDropdown"), QStringLiteral("ivr_after")));
        // Compare with the actions sent below: "extension 1002", "queue 500" and the outside
        // number all leave as "transfer". The difference is lost on the way out, which is why
        // readMenuKey has to look numbers up when the menu is opened again.
        QCOMPARE(keysShown(form), (QStringList{"1 extension 1002", "2 queue 500", "3 transfer +13125550199",
                                               "4 hangup ", "5 ivr ivr_after"}));

        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateIvr), 1);
        const Json body = lastBody("POST", kCreateIvr);
        QCOMPARE(ivrText(body, "tenant_id"), QStringLiteral("tnt_1"));
        QCOMPARE(ivrText(body, "name"), QStringLiteral("Front Desk Menu"));
        QCOMPARE(ivrText(body, "greeting_audio_path"), QStringLiteral("ivr/prompt-3.wav"));
        // The fallback 0 is outside the allowed range, so a missing timeout fails the comparison.
        QCOMPARE(body.value("timeout", 0), 5);
        // A new menu is sent without a status; an edit sends one, as editsAMenu checks.
        QVERIFY(!body.contains("status"));
        QCOMPARE(actionsSent(body), (QStringList{"1 transfer:1002", "2 transfer:500", "3 transfer:+13125550199",
                                                 "4 hangup:", "5 ivr:ivr_after"}));
        QTRY_VERIFY(!sheetShown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Created IVR Menu \"Front Desk Menu\".")});
    }

    // Twelve keys at most; "Add a key" takes the first free one in the order 1-9, 0, *, #.
    void twelveKeys()
    {
        QVERIFY(h->signInAndShow());
        IvrFormSheetState* form = formOf(h->openIvr());
        QVERIFY(form);
        // Starts at 1 because the sheet already holds one key: eleven clicks make twelve. Waiting
        // for the count after every click keeps a late row from being missed by the next one.
        for (int i = 1; i < 12; ++i) {
            QVERIFY(h->shown(QStringLiteral("ivrAddKey")));
            h->click(QStringLiteral("ivrAddKey"));
            QTRY_COMPARE(form->keys()->count(), i + 1);
        }
        QStringList keys;
        for (const MenuKey* k : form->keys()->keys())
            keys << k->key();
        QCOMPARE(keys, IvrFormSheetState::keyOrder());
        QTRY_VERIFY(!h->shown(QStringLiteral("ivrAddKey")));
        // Key 5 goes; it comes back at the end, as the first free one.
        QQuickItem* remove = in(4, "keyRemove");
        QVERIFY(remove);
        // Checks that row 4 really is key 5 before it is removed, since the rest of the test
        // depends on which digit becomes free.
        QCOMPARE(form->keys()->at(4)->removeTip(), QStringLiteral("Remove key 5"));
        h->click(remove);
        QTRY_COMPARE(form->keys()->count(), 11);
        QTRY_VERIFY(h->shown(QStringLiteral("ivrAddKey")));
        h->click(QStringLiteral("ivrAddKey"));
        QTRY_COMPARE(form->keys()->count(), 12);
        QCOMPARE(form->keys()->at(11)->key(), QStringLiteral("5"));
        // The last key can go too; a menu without keys saves with none.
        while (form->keys()->count() > 0)
            form->removeKey(form->keys()->at(0));
        // The loop above empties the form through its state object and not by clicks, always
        // taking row 0, so the cards are waited for here.
        QTRY_VERIFY(!card(0));
        QCOMPARE(IvrFormSheetState::keyMap({}).size(), 0);
    }

    // An edit: the stored keys as they read; this menu is never offered as a target of its
    // own keys; a changed action empties the target; what the service keeps beside the keys
    // (a switched-off key, the settings, further fields of an unchanged key) goes back.
    void editsAMenu()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        // Opened with the stored menu as its argument; openIvr() without one opens the sheet for a
        // new menu.
        IvrFormSheetState* form = formOf(h->openIvr(QVariant::fromValue(h->ivr(QStringLiteral("ivr_main")))));
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Main Menu"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Save changes"));
        QVERIFY(h->shown(QStringLiteral("ivrMenuOn")));
        QVERIFY(form->menuOn());
        QCOMPARE(h->textOf(QStringLiteral("ivrWaitInput")), QStringLiteral("6"));
        // The switched-off key 8 is no key of the sheet.
        QCOMPARE(keysShown(form), (QStringList{"1 queue 500", "2 voicemail 1001", "3 queue 601", "9 ivr ivr_after",
                                               "0 hangup "}));
        QCOMPARE(PbxHarness::child(in(1, "keyDestination"), QStringLiteral("keyDestinationDropdownLabel"))->property("text").toString(),
                 QStringLiteral("Whose voicemail"));
        // Every menu the controller holds, but this one (a company administrator's scope is
        // what the service lists for the company).
        QStringList menus;
        for (const QVariant& v : in(3, "keyDestination")->property("choices").toList())
            menus << v.value<DestinationChoice>().value;
        // ivr_main is missing from the list, so a caller cannot be sent back into the same menu by
        // one of its own keys.
        QCOMPARE(menus, (QStringList{"ivr_after", "ivr_riverside"}));

        // Key 3 becomes a ring group: its target has to be picked again.
        QVERIFY(h->pick(in(2, "keyAction"), QStringLiteral("ring_group")));
        // A kept 601 would be a queue's number under a ring group action. The save that follows
        // shows that the emptied target stops the form until a ring group is picked.
        QTRY_COMPARE(form->keys()->at(2)->target(), QString());
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Choose where key 3 goes."));
        QVERIFY(h->pick(in(2, "keyDestinationDropdown"), QStringLiteral("600")));
        h->click(QStringLiteral("ivrMenuOn"));
        QVERIFY(!form->menuOn());
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("PUT", kMain), 1);
        const Json body = lastBody("PUT", kMain);
        QCOMPARE(ivrText(body, "name"), QStringLiteral("Main Menu"));
        QCOMPARE(ivrText(body, "status"), QStringLiteral("inactive"));
        QCOMPARE(body.value("timeout", 0), 6);
        // The company is sent only when a menu is created, so an edit does not name one.
        QVERIFY(!body.contains("tenant_id"));
        // Key 8 is not on the sheet, yet it is sent as null after the sheet's own keys. Left out
        // of the body, the switched-off key would not go back to the service at all.
        QCOMPARE(actionsSent(body), (QStringList{"1 transfer:500", "2 voicemail:1001", "3 transfer:600", "9 ivr:ivr_after",
                                                 "0 hangup:", "8 null"}));
        // actionsSent() skips "_settings", so the retries kept beside the keys are checked here
        // directly.
        const Json& actions = body["digit_actions"];
        QCOMPARE(actions["_settings"].value("invalid_retries", 0), 2);
        // Never the text "null" for a key without an action.
        QVERIFY(!json::dump(body).contains("\"null\""));
        QTRY_VERIFY(!sheetShown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Updated IVR \"Main Menu\".")});
    }

    // An unchanged key keeps the further fields the service stored with it.
    void anUnchangedKeyKeepsItsFields()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        IvrFormSheetState* form = formOf(h->openIvr(QVariant::fromValue(h->ivr(QStringLiteral("ivr_main")))));
        QVERIFY(form);
        // Saves straight through the state object with no field touched, so what is sent comes
        // from the stored menu alone. Key 3 is the one with a further field, "announce", which the
        // sheet does not show as part of the key.
        form->save();
        QTRY_COMPARE(f.service->countOf("PUT", kMain), 1);
        const Json body = lastBody("PUT", kMain);
        QCOMPARE(ivrText(body["digit_actions"]["3"], "announce"), QStringLiteral("Connecting you now."));
    }

    // A stored key with an action outside the table opens as another number and blocks the
    // save until it is changed.
    void anUnknownActionMustBeChanged()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        PbxIvr menu = h->ivr(QStringLiteral("ivr_after"));
        // Changes a local copy of the menu, which is then handed to the sheet, so the unknown
        // action needs no menu of its own in the service's data.
        menu.keys.insert(QStringLiteral("7"), QStringLiteral("dial:77"));
        IvrFormSheetState* form = formOf(h->openIvr(QVariant::fromValue(menu)));
        QVERIFY(form);
        QVERIFY(!form->menuOn());
        QCOMPARE(keysShown(form), (QStringList{"1 voicemail 1001", "7 transfer dial:77"}));
        QCOMPARE(in(1, "key_numberInput")->property("text").toString(), QStringLiteral("dial:77"));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Key 7 needs a phone number, digits only."));
        // Relies on typeInto() replacing the old text: the body below has "transfer:77", with
        // nothing left of "dial:77".
        QVERIFY(typeInto(h->window.get(), in(1, "key_numberInput"), QStringLiteral("77")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/ivrs/ivr_after")), 1);
        QCOMPARE(actionsSent(lastBody("PUT", QStringLiteral("/api/ivrs/ivr_after"))),
                 (QStringList{"1 voicemail:1001", "7 transfer:77"}));
    }

    // Nothing goes out while a rule fails; the sheet keeps every key.
    void aProblemSendsNothing()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        IvrFormSheetState* form = formOf(h->openIvr());
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("menu_name"), QStringLiteral("Main")));
        // Key 1 still has no target at this point, yet the waiting time is what gets reported, so
        // the name and the wait are checked before the keys.
        QVERIFY(h->type(QStringLiteral("ivrWait"), QStringLiteral("31")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Waiting time must be between 1 and 30 seconds."));
        QVERIFY(h->type(QStringLiteral("ivrWait"), QStringLiteral("12")));
        h->click(QStringLiteral("ivrAddKey"));
        QTRY_VERIFY(card(1));
        // The new card took key 2, the first free one; setting it to 1 makes the repeat. It
        // becomes a hangup and row 0 gets a target, so the repeated digit is the only rule left to
        // fail.
        QVERIFY(h->pick(in(1, "keyDigit"), QStringLiteral("1")));
        QVERIFY(h->pick(in(1, "keyAction"), QStringLiteral("hangup")));
        QVERIFY(h->pick(in(0, "keyDestinationDropdown"), QStringLiteral("1001")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Key 1 is used twice."));
        // Both submits so far were refused by the form itself, so no request may have gone out.
        QCOMPARE(f.service->countOf("POST", kCreateIvr), 0);
        QCOMPARE(keysShown(form), (QStringList{"1 extension 1001", "1 hangup "}));
        // The key dropdown offers the twelve keys.
        QCOMPARE(in(1, "keyDigit")->property("items").toList().size(), 12);
        // With "#" the digits differ again, and the same sheet saves without being filled in anew.
        // The body carries the 12 seconds typed after the refused 31.
        QVERIFY(h->pick(in(1, "keyDigit"), QStringLiteral("#")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateIvr), 1);
        QCOMPARE(lastBody("POST", kCreateIvr).value("timeout", 0), 12);
    }

    // The platform administrator's company: the chips empty every key's target, and the
    // destinations offered are that company's (and those of none).
    void companyChipsEmptyTheTargets()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("super_admin")));
        answerWrites();
        // The company chips need the companies, so both have to be loaded before the sheet is
        // opened.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        IvrFormSheetState* form = formOf(h->openIvr());
        QVERIFY(form);
        // A target is picked first so that there is something to lose; an empty target would pass
        // the check after the switch in any case.
        QVERIFY(h->pick(in(0, "keyDestinationDropdown"), QStringLiteral("1001")));
        QTRY_VERIFY(h->shown(QStringLiteral("tenantChip_tnt_2")));
        h->click(QStringLiteral("tenantChip_tnt_2"));
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        QCOMPARE(form->keys()->at(0)->target(), QString());
        QStringList offered;
        for (const QVariant& v : in(0, "keyDestination")->property("choices").toList())
            offered << v.value<DestinationChoice>().value;
        // 1001 is no longer among the choices, so a target kept over the switch would point to a
        // person the new company's list does not have.
        QCOMPARE(offered, (QStringList{"1500", "2001"}));
        QVERIFY(h->type(QStringLiteral("menu_name"), QStringLiteral("Riverside Main")));
        QVERIFY(h->pick(in(0, "keyDestinationDropdown"), QStringLiteral("2001")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateIvr), 1);
        QCOMPARE(ivrText(lastBody("POST", kCreateIvr), "tenant_id"), QStringLiteral("tnt_2"));
    }

    // The mend of a lost form: a refused save keeps the sheet, its keys and the answer.
    void aRefusedSaveKeepsTheSheet()
    {
        QVERIFY(h->signInAndShow());
        // Stands in for answerWrites(): the form finds no problem of its own, so the request goes
        // out and it is the service that refuses.
        f.service->on("POST", kCreateIvr, Reply::json(422, Json{{"error", "Menus need a greeting recorded first."}}));
        IvrFormSheetState* form = formOf(h->openIvr());
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("menu_name"), QStringLiteral("Main")));
        QVERIFY(h->pick(in(0, "keyDestinationDropdown"), QStringLiteral("1001")));
        // Taken before the submit and compared after the answer, so a field that was cleared or
        // reset would show. The check for the typed name makes sure the list is not empty, as two
        // empty lists would also be equal.
        const QStringList typed = h->fieldValues(QStringLiteral("ivrFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("menu_nameInput: Main")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Menus need a greeting recorded first."));
        QCOMPARE(h->fieldValues(QStringLiteral("ivrFormSheet")), typed);
        // The form has to leave its saving state after a refusal, or it would stay busy with the
        // keys still in it.
        QVERIFY(!form->saving());
        QVERIFY(sheetShown());
        QCOMPARE(keysShown(form), QStringList{QStringLiteral("1 extension 1001")});
        // The refusal is shown in the sheet only: neither the controller's action error nor a
        // notice on the page repeats it.
        QVERIFY(!f.controller->lastActionError());
        QVERIFY(h->notices().isEmpty());
    }

    void deletesAfterConfirming()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        QVERIFY(formOf(h->openIvr(QVariant::fromValue(h->ivr(QStringLiteral("ivr_after"))))));
        h->click(QStringLiteral("deleteButton"));
        // The delete button only brings up the question; its own button has to be shown before it
        // can be clicked, and that click leads to the request.
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteTitle")), QStringLiteral("Delete this phone menu?"));
        h->click(QStringLiteral("confirmDeleteAction"));
        QTRY_COMPARE(f.service->countOf("DELETE", QStringLiteral("/api/ivrs/ivr_after")), 1);
        QTRY_VERIFY(!sheetShown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Deleted IVR menu.")});
    }

    // Tab reaches every control of the sheet, the key cards' too.
    void keyboardReachesTheForm()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        QVERIFY(formOf(h->openIvr(QVariant::fromValue(h->ivr(QStringLiteral("ivr_main"))))));
        // The list mixes controls that occur once with names repeated in the key cards. The name
        // is passed as the failure message, so a failing run tells which control Tab did not
        // reach.
        for (const char* name : {"menu_nameInput", "ivrMenuOn", "ivrSoundFileInput", "ivrRecording0", "ivrWaitInput",
                                 "keyDigitBox", "keyActionBox", "keyRemove", "keyDestinationDropdownBox", "ivrAddKey",
                                 "deleteButton", "formSheetSubmit"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("ivrMenuOn")));
        // The menu is stored as on, so Space on the switch has to turn it off and Return on the
        // submit button has to send it. The status "inactive" in the body proves both keys worked
        // without the mouse.
        pressKey(h->window.get(), Qt::Key_Space);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("PUT", kMain), 1);
        QCOMPARE(ivrText(lastBody("PUT", kMain), "status"), QStringLiteral("inactive"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it; without it the class has no meta-object code and the test does not link.
QUORVEX_TEST_MAIN(TestIvrFormSheet)
#include "tst_ivr_form_sheet.moc"
