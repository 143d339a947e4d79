// Two-step sign-in, device sessions, password change, account deletion and the
// biometric confirmation of sensitive actions.

#include "controller/controller_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

// Drives the controller's account security calls against a scripted HTTP service, then checks the
// returned text, the recorded requests and what is left in memory and storage. The tests start
// with a live session, because init() signs in first. A typical test scripts an answer, waits for
// the coroutine and reads back the requests. In the data rows a status of -1 marks input that must
// be refused before a request goes out, so no answer is scripted. Result texts are optionals
// flattened with value_or(), so an empty expected text means success.
class TestControllerSecurity : public QObject {
    Q_OBJECT
private:
    // Qt Test runs all functions and rows on one object of this class, so this member outlives a
    // single test. setUp() and tearDown() around each row keep state from leaking.
    ControllerFixture f;
    // Access token of the current row's session, kept so that a test can compare it with the
    // Authorization header sent.
    QString token;

    // The body goes out as application/json even when it holds HTML, so the "html" rows exercise a
    // failed parse and not a different content type. Tests script the same path again between
    // calls and rely on the later answer taking effect.
    void answer(const QByteArray& method, const QString& path, int status, const QByteArray& body)
    {
        f.service->on(method, path, Reply::text(status, body, "application/json"));
    }

private Q_SLOTS:
    // Runs before each test function and, for data-driven ones, before each row. The fixture has
    // to be set up first, since signing in needs its controller.
    void init()
    {
        f.setUp(this);
        token = makeJwt(3600);
        f.signIn(token, QStringLiteral("refresh-1"));
    }
    void cleanup() { f.tearDown(); }

    // The three reads build on one another: the first sets the value to on, the second must leave
    // it on, and the third must turn it off.
    void twoFactorStatusAfterSignIn()
    {
        answer("GET", QStringLiteral("/api/auth/2fa/status"), 200, "{\"enabled\":true}");
        QVERIFY(QCoro::waitFor(f.controller->fetch2faStatus()));
        answer("GET", QStringLiteral("/api/auth/2fa/status"), 500, "{\"enabled\":false}");
        QVERIFY(QCoro::waitFor(f.controller->fetch2faStatus())); // a failed read keeps the last value
        // Here the value is the JSON string "true", not a boolean, and it counts as off. Since the
        // value was on before, the change also shows that this answer was really taken.
        answer("GET", QStringLiteral("/api/auth/2fa/status"), 200, "{\"enabled\":\"true\"}");
        QVERIFY(!QCoro::waitFor(f.controller->fetch2faStatus()));
    }

    // A secret of "-" stands for a result without data. That keeps it apart from an empty secret,
    // where data is present but its field is blank.
    void setup_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("error");
        QTest::newRow("200") << 200 << QByteArray("{\"secret\":\"ABC\",\"otpauth_url\":\"otpauth://x\"}") << "ABC" << "";
        // An empty body with a success status is accepted like an empty object: data comes back,
        // its secret is "" and there is no error.
        QTest::newRow("200 empty") << 200 << QByteArray() << "" << "";
        QTest::newRow("500 empty") << 500 << QByteArray() << "-" << "Could not start 2FA setup.";
        QTest::newRow("409 error") << 409 << QByteArray("{\"error\":\"Already on\"}") << "-" << "Already on";
        // The status is 200, but the body cannot be parsed, so the caller gets the text for an
        // unreachable service and no data.
        QTest::newRow("html") << 200 << QByteArray("<html/>") << "-" << "Unable to reach 2FA setup service.";
    }
    void setup()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, secret);
        QFETCH(QString, error);
        answer("POST", QStringLiteral("/api/auth/2fa/setup"), status, body);
        const auto r = QCoro::waitFor(f.controller->setup2fa());
        // Folds the optional data into one string: "-" if there is none, otherwise the secret. One
        // comparison then covers both presence and content.
        QCOMPARE(r.data ? r.data->secret : QStringLiteral("-"), secret);
        QCOMPARE(r.error.value_or(QString()), error);
        QVERIFY(f.service->requestsTo("POST", QStringLiteral("/api/auth/2fa/setup"))[0].body.isEmpty());
    }

    // The enabled column is the expected flag after the call. It also tells whether a notification
    // is expected, as the flag starts out off in these rows.
    void verify_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("backup");
        QTest::addColumn<bool>("enabled");
        // The space is dropped before sending, so "123 456" goes out as "123456". The backup code
        // 12345 arrives as a JSON number and must become the text "12345", while "ab-cd" keeps its
        // dash.
        QTest::newRow("grouped code, mixed backup codes")
            << "123 456" << 200 << QByteArray("{\"backup_codes\":[12345,\"ab-cd\"]}") << "" << QStringList{"12345", "ab-cd"}
            << true;
        QTest::newRow("empty 200 body") << "123456" << 200 << QByteArray() << "" << QStringList{} << true;
        // Five digits fail the length check in the controller, hence the -1: the service must see
        // no request at all.
        QTest::newRow("five digits") << "12345" << -1 << QByteArray() << "Enter a 6-digit authenticator code."
                                     << QStringList{} << false;
        QTest::newRow("400 empty") << "123456" << 400 << QByteArray() << "Invalid 6-digit code." << QStringList{} << false;
        QTest::newRow("400 error") << "123456" << 400 << QByteArray("{\"error\":\"Expired\"}") << "Expired" << QStringList{}
                                   << false;
        // An unreadable refusal gets a different text from an empty one: the 400 with no body
        // above blames the code, this one the service.
        QTest::newRow("html") << "123456" << 502 << QByteArray("<html/>") << "Could not verify 2FA code right now."
                              << QStringList{} << false;
        // The code was accepted: two-step sign-in is on, though the codes could not be read.
        QTest::newRow("200 html") << "123456" << 200 << QByteArray("<html/>") << "Could not verify 2FA code right now."
                                  << QStringList{} << true;
    }
    // Checks one attempt from four sides: the returned text, the flag with its signal, the backup
    // codes held and the bytes sent.
    void verify()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(QStringList, backup);
        QFETCH(bool, enabled);
        if (status > 0)
            answer("POST", QStringLiteral("/api/auth/2fa/verify"), status, body);
        // Must be created before the call, since a spy records only what is emitted after it
        // exists.
        QSignalSpy notified(f.controller, &QuorvexController::securityChanged);
        const auto r = QCoro::waitFor(f.controller->verify2fa(code));
        QCOMPARE(r.value_or(QString()), result);
        QCOMPARE(f.controller->twoFactorEnabled(), enabled);
        // Ties the signal to the flag: securityChanged has to fire when two-step sign-in goes on
        // and stay silent when the attempt fails.
        QCOMPARE(notified.isEmpty(), !enabled);
        QCOMPARE(f.controller->backupCodes(), backup);
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/auth/2fa/verify"));
        QCOMPARE(seen.size(), status > 0 ? 1 : 0);
        // Without this guard a refused row would index into an empty list. Rows that do send all
        // expect the same six digits, with or without a space in the input.
        if (status > 0)
            QCOMPARE(seen[0].body, QByteArray("{\"code\":\"123456\"}"));
    }

    // The setup sheet takes the codes over; the controller keeps none afterwards.
    void backupCodesAreTakenOnce()
    {
        answer("POST", QStringLiteral("/api/auth/2fa/verify"), 200, "{\"backup_codes\":[\"1111-2222\",\"3333-4444\"]}");
        QVERIFY(!QCoro::waitFor(f.controller->verify2fa(QStringLiteral("123456"))));
        // Created after verify2fa() so that the signal of that call is not counted. The counts
        // below then belong to takeBackupCodes() alone.
        QSignalSpy notified(f.controller, &QuorvexController::securityChanged);
        // Taking returns the codes and empties the controller's list in one step, which is why the
        // second take below finds nothing.
        QCOMPARE(f.controller->takeBackupCodes(), (QStringList{"1111-2222", "3333-4444"}));
        QVERIFY(f.controller->backupCodes().isEmpty());
        QCOMPARE(notified.size(), 1);
        QVERIFY(f.controller->takeBackupCodes().isEmpty());
        QCOMPARE(notified.size(), 1); // nothing left: no change, no notification
    }

    // Success depends on the status: the 200 with HTML turns two-step sign-in off just as the 200
    // with an object does. The body matters for the text of a refusal.
    void disable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("enabledAfter");
        QTest::newRow("200 object") << 200 << QByteArray("{}") << "" << false;
        QTest::newRow("200 html") << 200 << QByteArray("<html/>") << "" << false;
        QTest::newRow("400 empty") << 400 << QByteArray() << "Could not disable 2FA." << true;
        QTest::newRow("400 error") << 400 << QByteArray("{\"error\":\"Wrong code\"}") << "Wrong code" << true;
        // An unreadable body adds "right now" to the message, whereas the empty 400 above gets the
        // plain text. In both cases the flag stays on.
        QTest::newRow("502 html") << 502 << QByteArray("<html/>") << "Could not disable 2FA right now." << true;
    }
    void disable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(bool, enabledAfter);
        // Two digits are refused before sending. The first recorded disable request further down
        // is the one with 654321, which confirms that this call sent nothing.
        QCOMPARE(QCoro::waitFor(f.controller->disable2fa(QStringLiteral("12"))),
                 QStringLiteral("Enter your current 6-digit code."));
        // Two-step sign-in has to be on first. Otherwise the rows that expect it off afterwards
        // would pass without the disable call having done anything.
        answer("POST", QStringLiteral("/api/auth/2fa/verify"), 200, "{}");
        QVERIFY(!QCoro::waitFor(f.controller->verify2fa(QStringLiteral("111111"))));
        answer("POST", QStringLiteral("/api/auth/2fa/disable"), status, body);
        QCOMPARE(QCoro::waitFor(f.controller->disable2fa(QStringLiteral("654 321"))).value_or(QString()), result);
        QCOMPARE(f.controller->twoFactorEnabled(), enabledAfter);
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/2fa/disable"))[0].body,
                 QByteArray("{\"code\":\"654321\"}"));
    }

    // Covers the parsing of the list and both credentials sent with it: the refresh token in its
    // own header and the access token as bearer.
    void sessionsList()
    {
        // The list has three elements, but the bare 5 is not an object and is skipped, which
        // leaves two sessions. The fields left out, such as the device of s1, do not cause an
        // entry to be dropped.
        answer("GET", QStringLiteral("/api/auth/sessions"), 200,
               "{\"sessions\":[{\"id\":\"s1\",\"is_current\":true},5,{\"id\":\"s2\",\"device\":\"Mac\"}]}");
        const auto list = QCoro::waitFor(f.controller->fetchActiveSessions());
        QCOMPARE(list.size(), 2);
        QVERIFY(list[0].isCurrent);
        QCOMPARE(list[1].device, QStringLiteral("Mac"));
        const auto seen = f.service->requestsTo("GET", QStringLiteral("/api/auth/sessions"));
        QCOMPARE(seen[0].header("X-Refresh-Token"), QByteArray("refresh-1"));
        QCOMPARE(seen[0].header("Authorization"), "Bearer " + token.toUtf8());
        // A "sessions" value that is not an array gives an empty list, not an error.
        answer("GET", QStringLiteral("/api/auth/sessions"), 200, "{\"sessions\":\"none\"}");
        QVERIFY(QCoro::waitFor(f.controller->fetchActiveSessions()).isEmpty());
    }

    // Codes no sheet has shown do not outlive the session they came in: the next user of
    // this device never sees them.
    void backupCodesGoWithTheSession()
    {
        answer("POST", QStringLiteral("/api/auth/2fa/verify"), 200, "{\"backup_codes\":[\"c-1\",\"c-2\"]}");
        QVERIFY(!QCoro::waitFor(f.controller->verify2fa(QStringLiteral("123456"))));
        // Makes sure the codes are really held before signing out, so that the empty list
        // afterwards is the work of logout().
        QCOMPARE(f.controller->backupCodes(), (QStringList{"c-1", "c-2"}));
        QCoro::waitFor(f.controller->logout());
        QVERIFY(f.controller->backupCodes().isEmpty());
        QVERIFY(f.controller->twoFactorEnabled()); // the flag stays
    }

    // A read that failed is told apart from an account without other devices.
    void sessionsReadFailure_data()
    {
        // The failed column separates a count of 0 that was read from a count of 0 that stands for
        // no usable answer.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("failed");
        QTest::newRow("list") << 200 << QByteArray("{\"sessions\":[{\"id\":\"s1\"}]}") << 1 << false;
        QTest::newRow("empty list") << 200 << QByteArray("{\"sessions\":[]}") << 0 << false;
        QTest::newRow("no list in the answer") << 200 << QByteArray("{\"sessions\":\"none\"}") << 0 << false;
        // The body holds a well-formed session, yet the count is 0: with a refused status the list
        // is not used.
        QTest::newRow("refused") << 500 << QByteArray("{\"sessions\":[{\"id\":\"s1\"}]}") << 0 << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << 0 << true;
        // The text parses, but its top level is an array, so this is a failed read. In the row
        // with "none" the top level is an object and the read succeeds with an empty list.
        QTest::newRow("not an object") << 200 << QByteArray("[]") << 0 << true;
    }
    void sessionsReadFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(bool, failed);
        answer("GET", QStringLiteral("/api/auth/sessions"), status, body);
        const ActiveSessionsRead read = QCoro::waitFor(f.controller->readActiveSessions());
        QCOMPARE(read.sessions.size(), count);
        QCOMPARE(read.failed, failed);
        // fetchActiveSessions() gives the same list without the failed flag, so its callers cannot
        // tell a failed read from an empty one.
        QCOMPARE(QCoro::waitFor(f.controller->fetchActiveSessions()).size(), count);
    }

    // A revoke counts by its status; the body is read only for a refusal's text.
    void revokeOneAnswers_data()
    {
        // The two rows without a readable refusal differ: an empty 404 gives the plain refusal
        // text, and HTML with a 500 gives the text for an unreachable service.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::newRow("204 empty") << 204 << QByteArray() << "";
        QTest::newRow("200 html") << 200 << QByteArray("<html>ok</html>") << "";
        QTest::newRow("200 text") << 200 << QByteArray("revoked") << "";
        QTest::newRow("404 empty") << 404 << QByteArray() << "Could not revoke device.";
        QTest::newRow("409 error") << 409 << QByteArray("{\"error\":\"Current device\"}") << "Current device";
        QTest::newRow("500 html") << 500 << QByteArray("<html/>") << "Unable to reach session service.";
    }
    void revokeOneAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        answer("DELETE", QStringLiteral("/api/auth/sessions/s1"), status, body);
        QCOMPARE(QCoro::waitFor(f.controller->revokeDeviceSession(QStringLiteral("s1"))).value_or(QString()), result);
    }

    // An id is a single path segment. Left unencoded, this one would climb a directory with ".."
    // and start a query at "?", and the request would hit a different address.
    void revokeOneEncodesTheId()
    {
        // The wildcard answers for whatever path the id produces, so a wrong encoding shows up in
        // the checks below and not as an unanswered request.
        f.service->on("DELETE", QStringLiteral("/api/auth/sessions/*"), Reply::json(Json::object()));
        QVERIFY(!QCoro::waitFor(f.controller->revokeDeviceSession(QStringLiteral("a/../b?x=1"))));
        const auto seen = f.service->requestsTo("DELETE", QStringLiteral("/api/auth/sessions/a/../b?x=1"));
        QCOMPARE(seen.size(), 1);
        // The raw path shows the encoding: "/" became %2F, "?" became %3F and "=" became %3D,
        // while the dots stay. The lookup above uses the decoded form.
        QCOMPARE(seen[0].rawPath, QByteArray("/api/auth/sessions/a%2F..%2Fb%3Fx%3D1"));
        // This exact path is scripted after the wildcard, which also matches it, and the exact
        // answer is the one expected to win.
        answer("DELETE", QStringLiteral("/api/auth/sessions/s9"), 404, "");
        QCOMPARE(QCoro::waitFor(f.controller->revokeDeviceSession(QStringLiteral("s9"))),
                 QStringLiteral("Could not revoke device."));
    }

    void revokeOthers()
    {
        answer("POST", QStringLiteral("/api/auth/sessions/revoke-others"), 200, "{\"token\":\"T2\"}");
        // This call returns a text on success as well, so here a value does not mean failure,
        // unlike with the other calls in this class.
        QCOMPARE(QCoro::waitFor(f.controller->revokeOtherDeviceSessions()),
                 QStringLiteral("Signed out all other devices."));
        // The answer carries a new access token but no refresh token, so the first is replaced and
        // the second is kept.
        QCOMPARE(f.controller->user()->token, QStringLiteral("T2"));
        QCOMPARE(f.controller->user()->refreshToken, QStringLiteral("refresh-1"));
        // The stored user record must get the new token too, or a session restored from it would
        // start with the old one.
        QVERIFY(storedValue(QStringLiteral("quorvex_user"))->contains(QLatin1String("T2")));
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/auth/sessions/revoke-others"))[0];
        QCOMPARE(seen.body, QByteArray("{\"current_refresh_token\":\"refresh-1\"}"));
        QCOMPARE(seen.header("X-Refresh-Token"), QByteArray("refresh-1"));
        QCOMPARE(seen.header("X-Quorvex-Client"), QByteArray("mobile"));
        answer("POST", QStringLiteral("/api/auth/sessions/revoke-others"), 500, "");
        QCOMPARE(QCoro::waitFor(f.controller->revokeOtherDeviceSessions()),
                 QStringLiteral("Could not sign out other devices."));
    }

    // The rows check the length and content rule, then the service's answers. "abcdefghi1" is nine
    // letters and a digit, exactly the minimum of ten.
    void changePassword_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::newRow("ten letters, no digit") << "abcdefghij" << -1 << QByteArray()
                                               << "Password must be at least 10 characters with letters and numbers.";
        // Spaces count towards the length: eight letters, one digit and two spaces make 11
        // characters. Trimmed, it would be 9 and refused. An empty 200 body is a success.
        QTest::newRow("nine letters and a digit") << " abcdefgh1 " << 200 << QByteArray() << "";
        QTest::newRow("400 error") << "abcdefghi1" << 400 << QByteArray("{\"error\":\"Wrong current password\"}")
                                   << "Wrong current password";
        QTest::newRow("500 empty") << "abcdefghi1" << 500 << QByteArray() << "Could not update password.";
        // Unlike disabling two-step sign-in or revoking a session, a 200 with an unreadable body
        // counts as a failure here, and the saved password is not replaced.
        QTest::newRow("html") << "abcdefghi1" << 200 << QByteArray("<html/>")
                              << "Unable to reach password service right now.";
    }
    void changePassword()
    {
        QFETCH(QString, next);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        if (status > 0)
            answer("POST", QStringLiteral("/api/auth/change-password"), status, body);
        // Both passwords must reach the service as typed. The spaces around the old one, and
        // around the new one in the second row, are part of them.
        const auto r = QCoro::waitFor(f.controller->changePassword(QStringLiteral(" old pw "), next));
        QCOMPARE(r.value_or(QString()), result);
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/auth/change-password"));
        QCOMPARE(seen.size(), status > 0 ? 1 : 0);
        if (status > 0)
            QCOMPARE(seen[0].json(), (Json{{"current_password", " old pw "}, {"new_password", next.toStdString()}}));
        // Saved biometric credentials follow a successful change, even without a new token.
        const auto creds = json::parseObject(storedValue(QStringLiteral("quorvex_biometric_creds"))->toUtf8());
        // After a failure the saved password is still the one from the fixture's sign-in.
        // Replacing it then would break the next biometric sign-in.
        QCOMPARE(asOptStr(json::get(*creds, "password")).value_or(QString()),
                 result.isEmpty() ? next : QStringLiteral("pw-1234567890"));
    }

    // A 403 without a text is taken as a wrong password. Other unreadable refusals name the
    // status, and a message sent on success becomes the notice for the sign-in screen.
    void deleteAccount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::newRow("403 error") << 403 << QByteArray("{\"error\":\"Nope\"}") << "Nope";
        QTest::newRow("403 empty") << 403 << QByteArray() << "Password is incorrect.";
        QTest::newRow("500 html") << 500 << QByteArray("<html/>") << "Could not delete the account (500).";
        QTest::newRow("200 message") << 200 << QByteArray("{\"message\":\"Gone.\"}") << "";
    }
    void deleteAccount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        answer("POST", QStringLiteral("/api/auth/delete-account"), status, body);
        // An empty password is refused without a request, so the first request recorded below is
        // the one carrying " pw " with its spaces.
        QCOMPARE(QCoro::waitFor(f.controller->deleteAccount(QString())),
                 QStringLiteral("Enter your password to confirm."));
        const auto r = QCoro::waitFor(f.controller->deleteAccount(QStringLiteral(" pw ")));
        QCOMPARE(r.value_or(QString()), result);
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/delete-account"))[0].body,
                 QByteArray("{\"password\":\" pw \"}"));
        // Success must clear the session, the saved credentials and the remembered e-mail, both in
        // memory and in the settings. A refusal must leave the session and credentials alone.
        if (result.isEmpty()) {
            QVERIFY(!f.controller->user());
            QCOMPARE(f.controller->sessionNotice(), QStringLiteral("Gone."));
            QVERIFY(!storedValue(QStringLiteral("quorvex_biometric_creds")));
            QVERIFY(f.controller->rememberedEmail().isEmpty());
            QVERIFY(!Preferences::store().contains(QStringLiteral("quorvex_remembered_email")));
            QVERIFY(!f.controller->hasSavedBiometricLogin());
            // Asks again after the account is gone: with no user left the call is refused, even
            // though a password is given.
            QCOMPARE(QCoro::waitFor(f.controller->deleteAccount(QStringLiteral("pw"))),
                     QStringLiteral("You are not signed in."));
        } else {
            QVERIFY(f.controller->user());
            QVERIFY(storedValue(QStringLiteral("quorvex_biometric_creds")));
        }
    }

    // The sign-in screen appears when the user goes: by then the deleted account's e-mail,
    // company and logo are no longer remembered.
    void deletedAccountIsForgottenBeforeTheSignInScreen()
    {
        // Confirms there is something to forget. Without it the empty values seen at sign-out
        // would prove nothing.
        QCOMPARE(f.controller->rememberedEmail(), QStringLiteral("agent@sample.test"));
        answer("POST", QStringLiteral("/api/auth/delete-account"), 200, "{}");
        QStringList seenAtSignOut;
        QObject::connect(f.controller, &QuorvexController::sessionChanged, f.controller, [&] {
            // Takes the values at the first signal with no user and ignores later ones, so
            // clearing them after that signal would be caught.
            if (!f.controller->user() && seenAtSignOut.isEmpty())
                seenAtSignOut << f.controller->rememberedEmail() << f.controller->rememberedCompany()
                              << f.controller->rememberedLogoUrl();
        });
        QVERIFY(!QCoro::waitFor(f.controller->deleteAccount(QStringLiteral("pw"))));
        // Three empty strings, not an empty list: this fails as well if the signal never came
        // while the user was gone.
        QCOMPARE(seenAtSignOut, (QStringList{QString(), QString(), QString()}));
        QCOMPARE(f.controller->sessionNotice(), QStringLiteral("Your account was deleted."));
    }

    // A deletion confirmed after its session ended leaves the user who signed in meanwhile
    // signed in, with what that sign-in remembered.
    void lateDeletionLeavesTheNextUser()
    {
        // The service takes the request but keeps the answer back until releaseHeld(), which lets
        // another user sign in while the deletion is under way.
        f.service->on("POST", QStringLiteral("/api/auth/delete-account"), Reply::held(Reply::json(Json::object())));
        // The running call is kept in a variable, not awaited here, so that it can be finished
        // after the second sign-in.
        auto deletion = f.controller->deleteAccount(QStringLiteral("pw"));
        // Waits until the request has reached the service. A sign-out before that point would test
        // a different order of events.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->logout());
        const QString second = makeJwt(3600, "usr_second");
        f.signIn(second, QStringLiteral("refresh-2"), true, sampleUser(QStringLiteral("second@sample.test")));
        f.service->releaseHeld();
        QCoro::waitFor(deletion);
        // The late confirmation belongs to the first session. It must not end the second one, wipe
        // its saved login or show it a notice.
        QCOMPARE(f.controller->user()->token, second);
        QCOMPARE(f.controller->rememberedEmail(), QStringLiteral("agent@sample.test")); // as the second sign-in typed it
        QVERIFY(storedValue(QStringLiteral("quorvex_biometric_creds")));
        QVERIFY(f.controller->hasSavedBiometricLogin());
        QVERIFY(!f.controller->sessionNotice());
    }

    // Access is refused in just one case: protection is on, biometrics are available and the
    // prompt fails. With protection on but no biometrics the action goes ahead unprompted.
    void sensitiveAction_data()
    {
        QTest::addColumn<bool>("protect");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("prompts");
        QTest::newRow("off") << false << true << false << true << 0;
        QTest::newRow("on, no biometrics") << true << false << false << true << 0;
        QTest::newRow("on, refused") << true << true << false << false << 1;
        QTest::newRow("on, passed") << true << true << true << true << 1;
    }
    void sensitiveAction()
    {
        QFETCH(bool, protect);
        QFETCH(bool, available);
        QFETCH(bool, passes);
        QFETCH(bool, allowed);
        QFETCH(int, prompts);
        // Has to be stored before initialize() below, which is the step that brings the saved
        // setting into the controller.
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_sensitive"), protect);
        f.auth->supported = available;
        f.auth->canCheck = available;
        f.auth->passes = passes;
        // Removes the minimum splash time, so initialize() does not hold up each row.
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        QCoro::waitFor(f.controller->initialize());
        QCOMPARE(QCoro::waitFor(f.controller->verifySensitiveAction(QStringLiteral("Change password"))), allowed);
        // Each prompt leaves a reason, so the count shows whether the user was asked. In the "off"
        // row the prompt would fail, yet the action is allowed with a count of 0.
        QCOMPARE(f.auth->reasons.size(), prompts);
    }
};

// The include after this line is needed because the Q_OBJECT class is declared in a .cpp file, so
// its generated code has to be compiled in here.
QUORVEX_TEST_MAIN(TestControllerSecurity)
#include "tst_controller_security.moc"
