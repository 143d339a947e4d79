// The dialer's state against the real controller and the fake service: what placing a call
// passes on, the line error's texts, the rate hint, and the add-contact dialog's save
// (the required fields, the service's refusal, an answer after the dialog closed).

#include "controller/controller_fixture.h"
#include "controller/billing_area.h"
#include "screens/dialer/dialer_tab_state.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {
// Drives DialerTabState over the fixture's controller while the fake service answers its requests.
// A test first signs in, which also builds the state, then acts on it and checks the state's
// getters, its signals through QSignalSpy, the active call, and the number of requests the service
// received. Saving a contact is asynchronous, so those tests wait for the event loop before they
// compare. The state holds the fixture's controller, so cleanup destroys it before the fixture is
// torn down.
const QString kStateContacts = QStringLiteral("/api/mobile/crm/contacts");
}

class TestDialerTabState : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    std::unique_ptr<DialerTabState> state;

    // Called by the tests rather than by init, so the state is created after sign-in and its
    // refresh reads have settled; requests from signing in then don't mix with those under test.
    void signIn()
    {
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        state = std::make_unique<DialerTabState>();
        state->setController(f.controller);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        // A lookup for a number finds nobody by default, so a dialed number gets no name from the
        // service.
        f.service->on("GET", QStringLiteral("/api/mobile/crm/lookup"),
                      Reply::json(Json{{"number", ""}, {"matched", false}, {"notes", Json::array()}}));
    }
    void cleanup()
    {
        state.reset();
        f.tearDown();
    }

    // The field's text wins when not blank and is trimmed; a preset label survives a call.
    void placingACall()
    {
        signIn();
        state->setDialedNumber(QStringLiteral("+44"), std::optional<QString>(QStringLiteral("United Kingdom")));
        // The field's text replaces the dialed "+44" and loses its outer blanks, while the label
        // set with the preset stays and becomes the call's label. The second argument comes back
        // as the call's isVideo.
        QVERIFY(state->placeCall(QStringLiteral("  +44 20 7946 0000 "), true));
        QCOMPARE(state->dialed(), QStringLiteral("+44 20 7946 0000"));
        QCOMPARE(state->presetLabel(), std::optional<QString>(QStringLiteral("United Kingdom")));
        QVERIFY(f.controller->call()->activeCall());
        QCOMPARE(f.controller->call()->activeCall()->label, QStringLiteral("United Kingdom"));
        QVERIFY(f.controller->call()->activeCall()->isVideo);
    }

    void blankCallAsksForANumber()
    {
        signIn();
        QSignalSpy notices(state.get(), &DialerTabState::noticeRequested);
        QSignalSpy focus(state.get(), &DialerTabState::focusNumberRequested);
        // Three blanks trim to nothing and no number was dialed before, so there is nothing to
        // fall back on: the call is refused with one notice and one focus request.
        QVERIFY(!state->placeCall(QStringLiteral("   "), false));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("Type or tap an extension or phone number to call."));
        QCOMPARE(focus.size(), 1);
        QVERIFY(!f.controller->call()->activeCall());
    }

    void lineError()
    {
        signIn();
        // Signing in leaves an extension registered; clearing it raises the line error, which may
        // show after the event loop has run.
        f.controller->setRegisteredExtension(QString());
        QTRY_VERIFY(state->lineErrorShown());
        QCOMPARE(state->lineErrorAction(), QStringLiteral("Pick Ext"));
        QCOMPARE(state->pillText(), QStringLiteral("Choose extension"));
    }

    void addContact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sent");
        QTest::newRow("blank name") << "  " << "+15550100" << 200 << "Name and Phone number are required." << false;
        QTest::newRow("blank phone") << "Jane" << " " << 200 << "Name and Phone number are required." << false;
        QTest::newRow("refused") << "Jane" << "+15550100" << 422 << "Duplicate phone" << true;
        QTest::newRow("saved") << "Jane" << "+15550100" << 200 << "" << true;
    }
    void addContact()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        signIn();
        Json answer = status == 200 ? Json{{"ok", true}} : Json{{"error", "Duplicate phone"}};
        f.service->on("POST", kStateContacts, Reply::json(status, answer));
        QSignalSpy finished(state.get(), &DialerTabState::contactDialogFinished);
        state->contactDialogOpened();
        // The tier is filled in on all rows, so a refusal can come from the name, the phone or the
        // service's answer.
        state->saveContact({{QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}, {QStringLiteral("tier"), QStringLiteral("VIP")}});
        // On the blank rows this holds at once, as no request starts; on the others it waits for
        // the answer.
        QTRY_VERIFY(!state->contactSaving());
        QCOMPARE(state->contactError(), error);
        QCOMPARE(f.service->countOf("POST", kStateContacts), sent ? 1 : 0);
        // The dialog is told to finish just when there is no error, so a refused save leaves it
        // open with its text.
        QCOMPARE(finished.size(), error.isEmpty() ? 1 : 0);
        QVERIFY(!state->contactSaving());
    }

    // Closed while the save is in flight: the outcome is not shown, and a dialog opened
    // again starts from an empty form.
    void contactSavedAfterTheDialogClosed()
    {
        signIn();
        f.service->on("POST", kStateContacts, Reply::held(Reply::json(Json{{"ok", true}})));
        QSignalSpy finished(state.get(), &DialerTabState::contactDialogFinished);
        state->contactDialogOpened();
        state->saveContact({{QStringLiteral("name"), QStringLiteral("Jane")}, {QStringLiteral("phone"), QStringLiteral("+15550100")}});
        // The POST must have reached the service before its answer is held against the closed
        // dialog. The contact list is still empty here, so a count of one later proves that a
        // fresh read took place.
        QTRY_COMPARE(f.service->countOf("POST", kStateContacts), 1);
        QCOMPARE(f.controller->billing()->crmContacts().size(), 0);
        f.service->on("GET", kStateContacts, Reply::json(Json{{"contacts", Json::array({Json{{"id", "c1"}, {"name", "Jane"}, {"phone", "+15550100"}}})}}));
        QVERIFY(state->contactSaving());
        // Closing clears the saving flag at once, though the request is still unanswered. The
        // dialog is opened again before the release, so the late answer meets a new form that must
        // not be finished or given an error by it.
        state->contactDialogClosed();
        QVERIFY(!state->contactSaving());
        state->contactDialogOpened();
        f.service->releaseHeld();
        // The controller read the contacts again after the save: its answer has landed.
        QTRY_COMPARE(f.controller->billing()->crmContacts().size(), 1);
        QCOMPARE(finished.size(), 0);
        QVERIFY(!state->contactSaving());
        QVERIFY(state->contactError().isEmpty());
    }
};

QUORVEX_TEST_MAIN(TestDialerTabState)
#include "tst_dialer_tab_state.moc"
