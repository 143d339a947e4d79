// The directory area against the fake service: the merged directory, the favourites in
// the preferences store (per user, across a restart), the busy-lamp text, and the own call
// features: shown at once, sent, taken back when refused, copied from the extension list,
// and always mirrored into the engine's call waiting.

#include "controller/admin_area.h"
#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "services/preferences.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;


namespace {

// The whole text is compared with lastActionError, both when the service refuses the change and
// when no own extension is held to change.
const QString kSettingsRefused = QStringLiteral("Could not save call settings. Nothing was changed.");

// Called with a name and number only, it gives a colleague without a subtitle. Contacts must name
// their kind.
DirectoryEntry directoryEntry(const QString& name, const QString& number, DirectoryKind kind = DirectoryKind::colleague,
                     const QString& subtitle = QString())
{
    DirectoryEntry e;
    e.name = name;
    e.number = number;
    e.kind = kind;
    e.subtitle = subtitle;
    return e;
}

// Gives the signed-in user's own extension as the service lists it. The id holds a slash on
// purpose, so the tests can see whether it is escaped in a request path.
Json directoryExtension(const Json& features = Json::object())
{
    Json e = {{"id", "ext/1002"}, {"extension_number", "1002"}, {"caller_id_name", "Sam Agent"}};
    // The features are laid over the three base keys, so a key given here under the same name
    // would replace the base value.
    for (auto it = features.begin(); it != features.end(); ++it)
        e[it.key()] = it.value();
    return e;
}

// The stored favourites are keyed by this id, so two ids stand for two users of the same machine.
Json userWithId(const QString& id)
{
    Json user = sampleUser();
    user["id"] = json::str(id);
    return user;
}

} // namespace

// Each test drives a real controller against the fixture's fake service: it sets the answers,
// signs in, waits for the reads that follow, then acts and compares the controller's state with
// the recorded requests, the preferences store and the engine. An answer has to be set before the
// read that should meet it, because setting one does not make the controller read again.
class TestControllerDirectory : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;

    // This is the path with the slash of the id unescaped, which is how the fake service matches
    // it. The escaped form is checked apart, through rawPath.
    const QString kFeatures = QStringLiteral("/api/extensions/ext/1002/features");

    // It only replaces the answer. The controller holds the new list after its next read, at
    // sign-in or through fetchPbxHubData.
    void serveExtensions(const Json& list) { f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(list)); }

    // Signs in with the own extension and a colleague held, once the refresh has settled.
    void signInWithExtensions(const Json& own = directoryExtension(), const Json& user = sampleUser())
    {
        // Served before signing in, since the refresh that follows the sign-in is what reads the
        // list.
        serveExtensions(Json::array({Json{{"id", "ext_1001"}, {"extension_number", "1001"}, {"caller_id_name", "Dr. Lena Ortiz"}},
                                     own}));
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, user);
        f.settleRefreshReads();
        // A failed QCOMPARE returns from this helper only. The test is marked as failed but its
        // remaining lines still run.
        QCOMPARE(f.controller->admin()->extensions().size(), 2);
    }

    // Serves no extension list of its own, so it suits the favourites tests, which depend on the
    // user's id alone.
    void signInAs(const QString& id)
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWithId(id));
        f.settleRefreshReads();
    }

    // Keeps the order of the list, so one comparison checks membership, order and the absence of
    // duplicates.
    static QStringList numbers(const QList<DirectoryEntry>& list)
    {
        QStringList out;
        for (const DirectoryEntry& e : list)
            out << e.number;
        return out;
    }

    // Reads the store directly rather than through the controller, so the tests pin the key and
    // the written text and not just a round trip. A user with nothing stored gives an empty
    // string.
    QString stored(const QString& userId) const
    {
        return Preferences::store().value(QStringLiteral("quorvex_favs_") + userId).toString();
    }

    // Asks the engine itself, so a value changed in the controller but not passed on to the engine
    // is noticed.
    bool engineCallWaiting() const { return f.controller->sipEngine()->callWaiting(); }

    // The values are listed in the field order of OwnCallFeatures: do not disturb, call waiting,
    // then forwarding for all calls, on busy and on no answer. Two forwards swapped here would
    // still compile.
    OwnCallFeatures features() const
    {
        return {f.controller->dndEnabled(), f.controller->callWaiting(), f.controller->forwardTo(),
                f.controller->forwardBusy(), f.controller->forwardNoAnswer()};
    }

private Q_SLOTS:
    // Qt Test runs this before each test and before each data row, and cleanup after it even when
    // the test failed, so no row sees the state of another.
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    // Builds the directory up in steps, from one colleague to two, then a favourite, then CRM
    // contacts, and checks the whole order after each step.
    void directoryMergesColleaguesWithFavouritesFirst()
    {
        signInWithExtensions();
        // The own extension is left out; a favourite goes first.
        QCOMPARE(numbers(f.controller->directory()), QStringList{QStringLiteral("1001")});
        // Now the own extension is missing from the answer and a second colleague is in it, given
        // after the first.
        serveExtensions(Json::array({Json{{"extension_number", "1001"}, {"caller_id_name", "Dr. Lena Ortiz"}},
                                     Json{{"extension_number", "1003"}, {"caller_id_name", "Ben Carter"}}}));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        // 1003 leads although it was served second, so the served order is not kept. Ben before
        // Dr. Lena agrees with an order by name.
        QCOMPARE(numbers(f.controller->directory()), (QStringList{QStringLiteral("1003"), QStringLiteral("1001")}));
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Dr. Lena Ortiz"), QStringLiteral("1001")));
        // The favourite moves 1001 ahead of 1003, against the order the two had before.
        QCOMPARE(numbers(f.controller->directory()), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
        QCOMPARE(f.controller->favouriteKeys(), QSet<QString>{QStringLiteral("1001")});

        // CRM contacts with a phone follow the colleagues; one whose number a colleague has is dropped.
        f.service->on("GET", QStringLiteral("/api/mobile/crm/contacts"),
                      Reply::json(Json{{"contacts", Json::array({Json{{"phone", "+1 503 555 0164"}, {"display_name", "Priya Raman"},
                                                                      {"company", "Raman Design"}},
                                                                 Json{{"phone", "1003"}, {"display_name", "Ben again"}},
                                                                 Json{{"display_name", "No phone"}}})}}));
        // Made after the earlier changes, so it counts just the signals that come from the
        // contacts being read.
        QSignalSpy directoryChanged(f.controller, &QuorvexController::directoryChanged);
        QCoro::waitFor(f.controller->billing()->fetchCrmContacts());
        QVERIFY(directoryChanged.count() >= 1);
        const QList<DirectoryEntry> merged = f.controller->directory();
        // Of three contacts one is left: "1003" is already a colleague's number and the last has
        // no phone. The number stays as the service wrote it, spaces included.
        QCOMPARE(numbers(merged), (QStringList{QStringLiteral("1001"), QStringLiteral("1003"), QStringLiteral("+1 503 555 0164")}));
        // A contact's subtitle joins the phone and the company with a bullet.
        QCOMPARE(merged.last().subtitle, QStringLiteral("+1 503 555 0164 • Raman Design"));
    }

    // Follows two favourites from adding to removal, checking the signal count, the list held and
    // the exact text stored.
    void toggleMatchesByDigitsAndStoresInOrder()
    {
        signInAs(QStringLiteral("usr_agent"));
        QSignalSpy directory(f.controller, &QuorvexController::directoryChanged);
        // Its digits are 15550100, the same as those of "+15550100", which is used further down to
        // take it out again.
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Dana Reyes"), QStringLiteral("+1 (555) 010-0"),
                                            DirectoryKind::contact, QStringLiteral("+1 (555) 010-0 • Reyes Ortho")));
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Dr. Lena Ortiz"), QStringLiteral("1001"), DirectoryKind::colleague,
                                            QStringLiteral("Ext 1001")));
        // One signal for each toggle that changed something.
        QCOMPARE(directory.size(), 2);
        // Compared as text, so the order of the keys matters too: n, p, k, s, with "c" for a
        // contact and "x" for a colleague. A new favourite is added at the end, and the number is
        // stored as written, not as digits.
        QCOMPARE(stored(QStringLiteral("usr_agent")),
                 QStringLiteral(R"([{"n":"Dana Reyes","p":"+1 (555) 010-0","k":"c","s":"+1 (555) 010-0 • Reyes Ortho"},)"
                                R"({"n":"Dr. Lena Ortiz","p":"1001","k":"x","s":"Ext 1001"}])"));

        // No digit and no "+": nothing at all.
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Reception"), QStringLiteral("front desk")));
        // An ignored toggle does not signal either, so nothing redraws for it.
        QCOMPARE(directory.size(), 2);
        QCOMPARE(f.controller->favourites().size(), 2);

        // The same digits written otherwise remove it, whatever the other fields say.
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Someone else"), QStringLiteral("+15550100")));
        QCOMPARE(numbers(f.controller->favourites()), QStringList{QStringLiteral("1001")});
        // The removal is written to the store at once, not just taken out of the list held in
        // memory.
        QCOMPARE(stored(QStringLiteral("usr_agent")), QStringLiteral(R"([{"n":"Dr. Lena Ortiz","p":"1001","k":"x","s":"Ext 1001"}])"));
    }

    // Two users sign in one after the other on the same store, then a fresh controller takes over
    // the first one's session.
    void favouritesSurviveARestartAndArePerUser()
    {
        signInAs(QStringLiteral("usr_agent"));
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Dr. Lena Ortiz"), QStringLiteral("1001")));
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Dana Reyes"), QStringLiteral("+15550100"), DirectoryKind::contact));
        // A copy taken before signing out, to compare with what the later controller reads back.
        const QList<DirectoryEntry> mine = f.controller->favourites();
        QCoro::waitFor(f.controller->logout());
        // Signing out empties the list in memory only. The stored entry has to stay, since the
        // last part of this test reads it again.
        QVERIFY(f.controller->favourites().isEmpty());

        // Another user of the machine starts with none of them.
        signInAs(QStringLiteral("usr_hygienist"));
        QVERIFY(f.controller->favourites().isEmpty());
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Front desk"), QStringLiteral("1000")));
        QCoro::waitFor(f.controller->logout());

        // A new controller, as after a restart, over the same file (which setting up
        // empties, so its favourites go back in first).
        Preferences::sync();
        // Every key is carried over, so the second user's favourites are there as well and can be
        // checked at the end.
        const QStringList keys = Preferences::store().allKeys();
        QVariantMap file;
        for (const QString& key : keys)
            file.insert(key, Preferences::store().value(key));
        // The old controller goes first, so nothing it still holds in memory can make the later
        // comparison pass.
        f.tearDown();
        f.setUp(this);
        for (auto it = file.cbegin(); it != file.cend(); ++it)
            Preferences::store().setValue(it.key(), it.value());
        // Writing out and reopening come before the sign-in, because the sign-in is what loads the
        // favourites.
        Preferences::sync();
        Preferences::reopen();
        signInAs(QStringLiteral("usr_agent"));
        QCOMPARE(f.controller->favourites(), mine);
        // The second entry was added as a contact, so its kind has come through the store along
        // with its number.
        QVERIFY(f.controller->favourites().at(1).isContact());
        // The first user's later sign-in leaves the other user's entry alone. An empty subtitle is
        // stored as an empty string, not left out.
        QCOMPARE(stored(QStringLiteral("usr_hygienist")), QStringLiteral(R"([{"n":"Front desk","p":"1000","k":"x","s":""}])"));
    }

    // Each row gives a stored text and the numbers and kinds expected after loading it. The rows
    // marked unchanged expect 1003, the favourite the test adds beforehand.
    void storedFavouritesAreReadLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("kinds");

        // Four items give two favourites: the one with an empty number and the bare string are
        // skipped, "C" is not taken for "c", and the last is kept although it has no name.
        QTest::newRow("empty number dropped, upper-case kind a colleague")
            << R"([{"n":"A","p":"","k":"c"},{"n":"B","p":"1001","k":"C"},"x",{"p":"+15550100","k":"c"}])"
            << QStringList{"1001", "+15550100"} << QStringList{"x", "c"};
        // A number given as 1001 without quotes is read as the text "1001". A null name and a
        // numeric subtitle do not cost the entry its place.
        QTest::newRow("numbers and nulls") << R"([{"n":null,"p":1001,"s":5}])" << QStringList{"1001"} << QStringList{"x"};
        QTest::newRow("not a list: unchanged") << R"({"n":"A","p":"1001"})" << QStringList{"1003"} << QStringList{"x"};
        QTest::newRow("not JSON: unchanged") << "[{" << QStringList{"1003"} << QStringList{"x"};
        QTest::newRow("empty: unchanged") << "" << QStringList{"1003"} << QStringList{"x"};
    }

    // Puts a text straight into the store behind the controller's back and has it load again.
    void storedFavouritesAreReadLeniently()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, kinds);
        signInAs(QStringLiteral("usr_agent"));
        // Has to come before the store is overwritten, because a toggle writes the list itself. It
        // also gives the unchanged rows something to keep.
        f.controller->toggleFavourite(directoryEntry(QStringLiteral("Ben Carter"), QStringLiteral("1003")));
        Preferences::store().setValue(QStringLiteral("quorvex_favs_usr_agent"), stored);
        f.controller->loadFavourites();
        // QTEST fetches the expected column by its name, so no local variable called numbers has
        // to hide the helper function.
        QTEST(numbers(f.controller->favourites()), "numbers");
        QStringList read;
        for (const DirectoryEntry& e : f.controller->favourites())
            read << (e.isContact() ? QStringLiteral("c") : QStringLiteral("x"));
        QCOMPARE(read, kinds);
    }

    // The situation column is a small phrase that busyLamp takes apart: a call with its number, a
    // ringing call, the agents, a registration, or idle, which sets nothing up.
    void busyLamp_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("status");

        QTest::newRow("blank") << "  " << "idle" << "Offline";
        // The call's number is longer than the extension, and a match of its ending 1001 is
        // enough.
        QTest::newRow("connected call to a number ending in it") << "1001" << "connected to 5551001" << "On Call";
        QTest::newRow("call still setting up") << "1001" << "dialling 5551001" << "Ringing";
        // The spaces around the extension are ignored, and the own extension is busy whoever the
        // call is with, here 1003.
        QTest::newRow("own extension during any call") << " 1002 " << "connected to 1003" << "On Call";
        QTest::newRow("own extension while a call rings") << "1002" << "ringing" << "Ringing";
        // An incoming call rings the own extension only, so a colleague's lamp does not change.
        QTest::newRow("another extension while a call rings") << "1001" << "ringing" << "Offline";
        QTest::newRow("agent on a call") << "1004" << "agents" << "On Call";
        QTest::newRow("agent ringing") << "1005" << "agents" << "Ringing";
        QTest::newRow("agent offline") << "1006" << "agents" << "Offline";
        QTest::newRow("agent on do not disturb") << "1007" << "agents" << "Paused";
        QTest::newRow("agent paused") << "1008" << "agents" << "Paused";
        QTest::newRow("agent available") << "1009" << "agents" << "Available";
        QTest::newRow("agent in wrap-up") << "1010" << "agents" << "Wrap-up";
        QTest::newRow("unknown, no snapshot") << "1004" << "idle" << "Offline";
        QTest::newRow("own, not registered") << "1002" << "idle" << "Offline";
        QTest::newRow("own, registered") << "1002" << "registered" << "Available";
        QTest::newRow("own, registered with do not disturb") << "1002" << "registered dnd" << "Paused";
    }

    // Sets up one situation on a signed-in controller and then asks for the lamp text of one
    // extension.
    void busyLamp()
    {
        QFETCH(QString, extension);
        QFETCH(QString, situation);
        // Do not disturb comes in with the extension list, so "registered dnd" has to be
        // recognised before the sign-in.
        signInWithExtensions(directoryExtension(Json{{"dnd_enabled", situation.endsWith(QLatin1String("dnd"))}}));
        CallState* call = f.controller->call();
        // Declared out here so that the ringing call still exists when the lamp is read at the
        // end.
        std::unique_ptr<FakeSipCall> ringing;
        if (situation.contains(QLatin1String(" to ")) || situation.startsWith(QLatin1String("dialling"))) {
            ActiveSoftphoneCall active;
            active.callUuid = QStringLiteral("c-0");
            // The last word of the phrase is the number, so "connected to 5551001" and "dialling
            // 5551001" both give 5551001.
            active.number = situation.section(QLatin1Char(' '), -1);
            call->setActiveCall(active);
            // The active call is the same in both phrases. This flag alone makes the difference
            // between On Call and Ringing.
            call->setCallConnected(situation.startsWith(QLatin1String("connected")));
        } else if (situation == QLatin1String("ringing")) {
            ringing = f.ringIn(QStringLiteral("c-1"), QStringLiteral("+15550100"));
            QTRY_VERIFY(call->incomingCallAlert());
        } else if (situation == QLatin1String("agents")) {
            Json agents = Json::array();
            // The place in this list gives the extension, counted from 1004: "DND" at index 3 is
            // 1007 and "Wrap-up" at index 6 is 1010. The rows of busyLamp_data rely on this order.
            const QStringList statuses{"On Call (Inbound)", "Ringing", "OFFLINE", "DND", "Paused - lunch", "Available", "Wrap-up"};
            for (int i = 0; i < statuses.size(); ++i)
                agents.push_back(Json{{"extension", json::str(QString::number(1004 + i))}, {"status", json::str(statuses.at(i))}});
            f.service->on("GET", QStringLiteral("/api/callcenter/live"), Reply::json(Json{{"agents", agents}}));
            QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
            QCOMPARE(f.controller->liveOps()->liveOps().agents.size(), statuses.size());
            // The service's words come as the wallboard's five states; a supervisor's
            // change on this client may say anything.
            f.controller->liveOps()->updateAgentStatus(QStringLiteral("1005"), QStringLiteral("Ringing"));
            f.controller->liveOps()->updateAgentStatus(QStringLiteral("1010"), QStringLiteral("Wrap-up"));
        } else if (situation.startsWith(QLatin1String("registered"))) {
            f.reportSipRegistered();
            // The registration reaches the controller later through the event loop, so the lamp
            // must not be read before it.
            QTRY_COMPARE(f.controller->sipStatus(), SipRegStatus::registered);
        }
        QTEST(f.controller->blfStatusForExtension(extension), "status");
    }

    // Follows the five features from the list into the controller and the engine, and back to
    // their defaults at sign-out.
    void extensionListGivesTheOwnFeatures()
    {
        // The engine starts with call waiting on, so finding it off below is the work of the list.
        QVERIFY(engineCallWaiting());
        QSignalSpy directory(f.controller, &QuorvexController::directoryChanged);
        signInWithExtensions(directoryExtension(Json{{"dnd_enabled", true}, {"call_waiting", false}, {"forward_to", "2001"},
                                               {"forward_busy", "2002"}, {"forward_noanswer", "voicemail"}}));
        QCOMPARE(features(), (OwnCallFeatures{true, false, "2001", "2002", "voicemail"}));
        QVERIFY(!engineCallWaiting());
        QVERIFY(directory.size() >= 1);

        // A list without the own extension changes nothing.
        serveExtensions(Json::array({Json{{"id", "ext_1001"}, {"extension_number", "1001"}}}));
        // The list is read again without 1002. The features read earlier stay, rather than falling
        // back to defaults.
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QCOMPARE(features(), (OwnCallFeatures{true, false, "2001", "2002", "voicemail"}));

        // Sign-out puts them back, the engine's call waiting too.
        QCoro::waitFor(f.controller->logout());
        QCOMPARE(features(), OwnCallFeatures());
        QVERIFY(engineCallWaiting());
    }

    // The two 2xx rows keep the change. The other two must put back everything that was shown
    // early.
    void ownFeaturesChange_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << 200 << true;
        QTest::newRow("accepted without a body") << 204 << true;
        QTest::newRow("refused") << 403 << false;
        QTest::newRow("failed") << 500 << false;
    }

    // Holds the service's answer back so that the state can be checked twice, while the request is
    // out and after it is settled.
    void ownFeaturesChange()
    {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        // Gives one feature a value that is not the default, so the test can tell a field left
        // alone from a field reset.
        signInWithExtensions(directoryExtension(Json{{"forward_busy", "2002"}}));
        f.service->on("PUT", kFeatures, Reply::held(Reply::json(status, Json{{"ok", status < 300}})));
        QSignalSpy directory(f.controller, &QuorvexController::directoryChanged);

        // Only the fields set here are meant to change. The busy and no-answer forwards are left
        // unset and keep their current values.
        QuorvexController::OwnFeatureChange change;
        change.callWaiting = false;
        change.forwardTo = QStringLiteral("  2001 ");
        // The coroutine runs up to its first wait within this call, so the new values can be
        // compared before any event is handled.
        QCoro::Task<bool> saving = f.controller->updateMyExtensionFeatures(true, change);
        // Shown at once, before the service answers.
        QCOMPARE(features(), (OwnCallFeatures{true, false, "2001", "2002", ""}));
        QVERIFY(!engineCallWaiting());
        QCOMPARE(directory.size(), 1);
        // Waits until the request has reached the service. Releasing earlier would find nothing
        // held.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->releaseHeld();
        QCOMPARE(QCoro::waitFor(std::move(saving)), accepted);

        const QList<RecordedRequest> sent = f.service->requestsTo("PUT", kFeatures);
        QCOMPARE(sent.size(), 1);
        // The slash of "ext/1002" goes out as %2F. Unescaped it would split the id into two path
        // segments.
        QCOMPARE(sent.first().rawPath, QByteArray("/api/extensions/ext%2F1002/features"));
        // All the features are sent, not just the changed ones: forward_busy carries the 2002
        // already held, and the spaces around 2001 are gone. Do not disturb also sets agent_state.
        QCOMPARE(sent.first().body, QByteArray(R"({"dnd_enabled":true,"agent_state":"dnd","call_waiting":false,)"
                                               R"("forward_to":"2001","forward_busy":"2002","forward_noanswer":""})"));
        if (accepted) {
            QCOMPARE(features(), (OwnCallFeatures{true, false, "2001", "2002", ""}));
            QVERIFY(!engineCallWaiting());
            // Acceptance brings no second signal, since the values shown early were already the
            // right ones.
            QCOMPARE(directory.size(), 1);
            QVERIFY(!f.controller->lastActionError());
        } else {
            // The state before the change is put back, not the defaults: forward_busy is still
            // 2002.
            QCOMPARE(features(), (OwnCallFeatures{false, true, "", "2002", ""}));
            QVERIFY(engineCallWaiting());
            // One signal for showing the change and one for taking it back.
            QCOMPARE(directory.size(), 2);
            QCOMPARE(f.controller->lastActionError(), std::optional<QString>(kSettingsRefused));
        }
    }

    // The own extension is not in the list held, so there is no id to address. The change must
    // fail with the usual text and leave the controller and the engine as they were.
    void ownFeaturesWithoutTheOwnExtension()
    {
        serveExtensions(Json::array({Json{{"id", "ext_1001"}, {"extension_number", "1001"}}}));
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        QuorvexController::OwnFeatureChange change;
        change.callWaiting = false;
        QVERIFY(!QCoro::waitFor(f.controller->updateMyExtensionFeatures(true, change)));
        QCOMPARE(features(), OwnCallFeatures());
        QVERIFY(engineCallWaiting());
        QCOMPARE(f.controller->lastActionError(), std::optional<QString>(kSettingsRefused));
        // The refusal is the controller's own; no request was made.
        QCOMPARE(f.service->countOf("PUT", kFeatures), 0);
    }

    // Each toggle starts from the state the last one left, so the first sends "dnd" and the second
    // "available".
    void toggleDndTwiceEndsWhereItBegan()
    {
        signInWithExtensions();
        f.service->on("PUT", kFeatures, Reply::json(Json{{"ok", true}}));
        QCoro::waitFor(f.controller->toggleDnd());
        QVERIFY(f.controller->dndEnabled());
        QCoro::waitFor(f.controller->toggleDnd());
        QVERIFY(!f.controller->dndEnabled());
        const QList<RecordedRequest> sent = f.service->requestsTo("PUT", kFeatures);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(textAt(sent.at(0).json(), "agent_state"), QStringLiteral("dnd"));
        QCOMPARE(textAt(sent.at(1).json(), "agent_state"), QStringLiteral("available"));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included here, after the
// class is complete.
QUORVEX_TEST_MAIN(TestControllerDirectory)
#include "tst_controller_directory.moc"
