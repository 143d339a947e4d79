// Sign-in (password, two-step code, QR, biometrics), company sign-up, password reset and sign-out.

#include "controller/controller_fixture.h"
#include "controller/operation_table.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {
// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own. The log test clears it before use.
QStringList g_capturedLog;
// Stores the text alone, without type or category. While it is installed messages are collected
// here and not printed.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_capturedLog << message; }
} // namespace

// Covers how a session begins and ends, with the controller talking to a scripted HTTP service.
// Tests start signed out, run one of the sign-in paths and then compare the request bytes, the
// controller's state, the secure store and the preferences. Those two stores are the shared state
// to watch: many tests plant old values there first, so that a later absence proves removal.
// Waiting for a coroutine runs it to its end, while requests sent in the background are awaited
// with the QTRY macros.
class TestControllerSession : public QObject {
    Q_OBJECT
private:
    // Set up and torn down around each row, so a test does not see the session or stored values of
    // the one before.
    ControllerFixture f;

    // Returns the error text, or nothing. Nothing does not prove a session: it is also the result
    // when the service asks for a two-step code, so callers check user() and pending2fa() as well.
    std::optional<QString> login(const QString& email, const QString& password, bool keep = true,
                                 std::optional<QString> code = std::nullopt)
    {
        return QCoro::waitFor(f.controller->login(email, password, keep, code));
    }
    // Gives a null value if the path was not called, so a missing request fails the caller's
    // comparison and does not index into an empty list.
    Json lastBody(const QString& path) const
    {
        const auto seen = f.service->requestsTo("POST", path);
        return seen.isEmpty() ? Json() : seen.last().json();
    }
    // Builds a sign-in code whose token is a run of "k" of the given length, which makes the
    // length limit easy to probe.
    QString qrText(int tokenLength, const QString& host) const
    {
        return QStringLiteral("quorvex://qr?t=") + QString(tokenLength, QLatin1Char('k')) + QStringLiteral("&h=") + host;
    }

private Q_SLOTS:
    // No sign-in here, so each test chooses its own way into a session.
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    // An invalid QVariant means that no code is passed at all, which is not the same as passing a
    // blank one.
    void loginRequestExactly_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("trimmed, lower-cased e-mail; password as typed")
            << "  Agent@Sample.TEST " << " pass word " << QVariant()
            << QByteArray("{\"email\":\"agent@sample.test\",\"password\":\" pass word \"}");
        QTest::newRow("code in two groups") << "a@b.test" << "pw" << QVariant("123 456")
                                            << QByteArray("{\"email\":\"a@b.test\",\"password\":\"pw\",\"totp_code\":\"123456\"}");
        // The dash is removed and all ten digits are sent, so a code is not cut to or limited to
        // six digits at sign-in.
        QTest::newRow("backup code with dash") << "a@b.test" << "pw" << QVariant("12345-67890")
                                               << QByteArray("{\"email\":\"a@b.test\",\"password\":\"pw\",\"totp_code\":\"1234567890\"}");
        // With the letters removed nothing is left, and the field is then omitted altogether, not
        // sent empty.
        QTest::newRow("letters only: no code") << "a@b.test" << "pw" << QVariant("abcdef")
                                               << QByteArray("{\"email\":\"a@b.test\",\"password\":\"pw\"}");
    }
    void loginRequestExactly()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QVariant, code);
        QFETCH(QByteArray, body);
        f.service->on("POST", QStringLiteral("/api/auth/login"), Reply::json(sessionAnswer(makeJwt(3600), "r1")));
        std::optional<QString> totp;
        // Left unset for an invalid variant, so the call gets no code.
        if (code.isValid())
            totp = code.toString();
        QVERIFY(!login(email, password, true, totp));
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/auth/login"));
        QCOMPARE(seen.size(), 1);
        // Compares raw bytes, so the order of the fields and the lack of spaces are fixed too,
        // along with the values.
        QCOMPARE(seen[0].body, body);
        QCOMPARE(seen[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(seen[0].header("X-Quorvex-Client"), QByteArray("mobile"));
        // A sign-in has no session yet, so the request must not carry a bearer token.
        QVERIFY(!seen[0].hasHeader("Authorization"));
        QVERIFY(!seen[0].hasHeader("Accept"));
    }

    // Spaces are kept in a real password, but one made of nothing else counts as empty. The same
    // goes for the e-mail.
    void loginRefusedWithoutRequest_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("spaces-only password") << "a@b.test" << "   ";
        QTest::newRow("empty password") << "a@b.test" << "";
        QTest::newRow("blank e-mail") << "  " << "secret";
    }
    void loginRefusedWithoutRequest()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QCOMPARE(login(email, password), QStringLiteral("Please enter both email and password."));
        // The check has to happen before anything is sent, so the service must have seen no
        // sign-in request.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/login")), 0);
    }

    // healthyAfter follows whether the service gave a usable answer, not whether the sign-in
    // worked: a 401 or a 503 leaves the gateway healthy, an unreadable 200 or silence does not.
    void loginErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("expected"); // {base} and {host} stand for the service
        QTest::addColumn<bool>("healthyAfter");
        QTest::newRow("401 empty") << 401 << QByteArray() << false << "Invalid email or password on {host}." << true;
        // A blank error text counts as missing, so the user gets the default message and not an
        // empty one.
        QTest::newRow("401 empty error") << 401 << QByteArray("{\"error\":\"\"}") << false
                                         << "Invalid email or password on {host}." << true;
        QTest::newRow("401 with error") << 401 << QByteArray("{\"error\":\"Account locked\"}") << false << "Account locked"
                                        << true;
        QTest::newRow("503 with error") << 503 << QByteArray("{\"error\":\"Maintenance\"}") << false << "Maintenance"
                                        << true;
        // HTML with an error status still names the status and keeps the gateway healthy. The same
        // body with a 200, further down, is reported as unreadable and marks the gateway
        // unhealthy.
        QTest::newRow("503 html") << 503 << QByteArray("<html/>") << false << "Authentication error (503) from {base}."
                                  << true;
        // The service answered: it was reached, but what it said cannot be read.
        const QString unreadable = QStringLiteral("The service at {base} answered with something unreadable. Check gateway URL.");
        QTest::newRow("200 html") << 200 << QByteArray("<html/>") << false << unreadable << false;
        // Nesting no service record has: refused as unreadable, and nothing walks it.
        QTest::newRow("200 nested 100000 deep")
            << 200 << QByteArray("{\"token\":\"t\",\"user\":") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
            << false << unreadable << false;
        // The answer is readable but has no token, so there is no session and yet no doubt about
        // the gateway.
        QTest::newRow("200 no token") << 200 << QByteArray("{\"user\":{}}") << false
                                      << "The server did not return a session. Please try again." << true;
        // The status and body are unused in this row: the silent flag makes the service give no
        // answer.
        QTest::newRow("time-out") << 0 << QByteArray() << true << "Unable to reach {base}. Check gateway URL or network."
                                  << false;
    }
    void loginErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, silent);
        QFETCH(QString, expected);
        QFETCH(bool, healthyAfter);
        if (silent)
            f.service->on("POST", QStringLiteral("/api/auth/login"), Reply::silence());
        else
            f.service->on("POST", QStringLiteral("/api/auth/login"), Reply::text(status, answer, "application/json"));
        // The address is known only once the service runs, so the rows hold placeholders that are
        // filled in here.
        expected.replace(QStringLiteral("{base}"), f.service->baseUrl().toString());
        expected.replace(QStringLiteral("{host}"), QStringLiteral("127.0.0.1"));
        // Wrapped in a function so that the call can be handed to untilTimedOut() without having
        // been started.
        const auto signIn = [this] {
            return f.controller->login(QStringLiteral("a@b.test"), QStringLiteral("pw"), true, std::nullopt);
        };
        // The silent row runs under the time-out helper with 6 seconds. The others get an answer
        // and are simply awaited.
        QCOMPARE(silent ? untilTimedOut(6s, signIn) : QCoro::waitFor(signIn()), expected);
        QVERIFY(!f.controller->user());
        QCOMPARE(f.controller->gatewayHealthy(), healthyAfter);
    }

    // Checks what one password sign-in with "keep" on leaves behind in the controller, the
    // preferences and the secure store.
    void loginEstablishesAndRemembers()
    {
        // Any tab but 0 will do: the sign-in must bring the user back to the first tab.
        f.controller->setSelectedTab(4);
        const QString token = makeJwt(3600);
        f.service->on("POST", QStringLiteral("/api/auth/login"), Reply::json(sessionAnswer(token, "r1")));
        QVERIFY(!login(QStringLiteral(" Agent@Sample.test"), QStringLiteral(" secret ")));
        QCOMPARE(f.controller->user()->token, token);
        QCOMPARE(f.controller->user()->refreshToken, QStringLiteral("r1"));
        QVERIFY(f.controller->user()->isLiveServer);
        QCOMPARE(f.controller->selectedTab(), 0);
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        QCOMPARE(f.controller->rememberedEmail(), QStringLiteral("agent@sample.test"));
        QCOMPARE(f.controller->rememberedCompany(), QStringLiteral("Northwind"));
        QCOMPARE(f.controller->rememberedLogoUrl(), QStringLiteral("https://cdn.test/logo.png"));
        // Read from the preferences as well, since the getter above would pass with a value held
        // only in memory.
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_remembered_email")).toString(),
                 QStringLiteral("agent@sample.test"));
        QVERIFY(Preferences::store().value(QStringLiteral("quorvex_keep_signed_in")).toBool());
        QVERIFY(f.controller->hasSavedBiometricLogin());
        // The saved e-mail is the trimmed, lower-case form, while the password keeps its spaces.
        // Changing the password here would make a later biometric sign-in fail.
        QCOMPARE(storedValue(QStringLiteral("quorvex_biometric_creds")),
                 QStringLiteral("{\"email\":\"agent@sample.test\",\"password\":\" secret \"}"));
        QVERIFY(storedValue(QStringLiteral("quorvex_user")));
    }

    // Values from an earlier sign-in are planted first, so the checks show that they are removed
    // and not merely left unwritten.
    void loginWithoutKeepForgets()
    {
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_user"), QStringLiteral("{}")));
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_biometric_creds"), QStringLiteral("{}")));
        Preferences::store().setValue(QStringLiteral("quorvex_remembered_company"), QStringLiteral("Old Co"));
        f.service->on("POST", QStringLiteral("/api/auth/login"), Reply::json(sessionAnswer(makeJwt(3600), "r1")));
        QVERIFY(!login(QStringLiteral("a@b.test"), QStringLiteral("pw"), false));
        // Not keeping the login affects what is stored. The session in memory is as live as any
        // other.
        QVERIFY(f.controller->user());
        QVERIFY(!f.controller->keepSignedIn());
        QVERIFY(!storedValue(QStringLiteral("quorvex_user")));
        QVERIFY(!storedValue(QStringLiteral("quorvex_biometric_creds")));
        QVERIFY(!f.controller->hasSavedBiometricLogin());
        QVERIFY(!Preferences::store().contains(QStringLiteral("quorvex_remembered_company")));
        QVERIFY(f.controller->rememberedCompany().isEmpty());
    }

    // Plays both rounds against one handler: the first ends with a code being asked for, the
    // second sends it and signs in.
    void twoStepRound()
    {
        // The answer depends on the body: without totp_code the service asks for one, with it a
        // session is returned. One handler can therefore serve both rounds.
        f.service->on("POST", QStringLiteral("/api/auth/login"), [](const RecordedRequest& r) {
            if (!r.json().contains("totp_code"))
                return Reply::json(Json{{"requires_2fa", true}});
            return Reply::json(sessionAnswer(makeJwt(3600), "r1"));
        });
        QSignalSpy spy(f.controller, &QuorvexController::changed);
        // Being asked for a code is not an error, so the result is empty although nobody is signed
        // in yet.
        QVERIFY(!login(QStringLiteral("a@b.test"), QStringLiteral("pw")));
        QVERIFY(f.controller->pending2fa());
        QVERIFY(!f.controller->user());
        // The screen learns from this signal that it must ask for the code. The exact number of
        // signals is left open.
        QVERIFY(spy.size() >= 1);
        QVERIFY(!login(QStringLiteral("a@b.test"), QStringLiteral("pw"), true, QStringLiteral("123 456")));
        QVERIFY(!f.controller->pending2fa());
        QVERIFY(f.controller->user());
        QCOMPARE(lastBody(QStringLiteral("/api/auth/login")).value("totp_code", ""), "123456");
    }

    // A biometric sign-in can also run into a two-step round. The controller then has to hold the
    // saved credentials until the code arrives.
    void biometricSignInKeepsCredentialsForTheCodeRound()
    {
        // Stored in mixed case on purpose: the request at the end must carry the lower-case e-mail
        // and the password with its spaces.
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_biometric_creds"),
                                          QStringLiteral("{\"email\":\"Agent@Sample.test\",\"password\":\" pw \"}")));
        // Checked here by hand because this test does not go through initialize().
        QCoro::waitFor(f.controller->biometricAuth().refreshAvailability());
        f.service->on("POST", QStringLiteral("/api/auth/login"), [](const RecordedRequest& r) {
            if (!r.json().contains("totp_code"))
                return Reply::json(Json{{"requires_2fa", true}});
            return Reply::json(sessionAnswer(makeJwt(3600), "r1"));
        });
        QVERIFY(!QCoro::waitFor(f.controller->loginWithBiometrics()));
        // One reason means one prompt. The code round that follows must not ask for a fingerprint
        // again.
        QCOMPARE(f.auth->reasons, QStringList{"Sign in to Quorvex with Touch ID"});
        QVERIFY(f.controller->pending2fa());
        // The screen never saw the saved password: it sends the code alone.
        QVERIFY(!login(QString(), QString(), true, QStringLiteral("654321")));
        QVERIFY(f.controller->user());
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/login")).last().body,
                 QByteArray("{\"email\":\"agent@sample.test\",\"password\":\" pw \",\"totp_code\":\"654321\"}"));
    }

    // Each row stops at a different step: no saved record, a refused prompt, a record without a
    // password, and text that is not JSON.
    void biometricSignInFailures_data()
    {
        QTest::addColumn<QString>("saved"); // "-" for nothing stored
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing saved") << "-" << true
                                       << "No saved login found — sign in once with \"Keep me signed in\" checked.";
        QTest::newRow("prompt refused") << "{\"email\":\"a@b.c\",\"password\":\"p\"}" << false
                                        << "Touch ID verification was cancelled.";
        QTest::newRow("incomplete") << "{\"email\":\"a@b.c\"}" << true
                                    << "Saved credentials incomplete. Please sign in with email and password.";
        QTest::newRow("unreadable") << "{oops" << true
                                    << "Could not read saved login. Please sign in with email and password.";
    }
    void biometricSignInFailures()
    {
        QFETCH(QString, saved);
        QFETCH(bool, passes);
        QFETCH(QString, expected);
        // The marker "-" skips the write, so the store has no record at all, as opposed to an
        // unreadable one.
        if (saved != QLatin1String("-"))
            QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_biometric_creds"), saved));
        QCoro::waitFor(f.controller->biometricAuth().refreshAvailability());
        f.auth->passes = passes;
        QCOMPARE(QCoro::waitFor(f.controller->loginWithBiometrics()), expected);
        // None of these failures may reach the service, since no complete and confirmed
        // credentials exist.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/login")), 0);
    }

    // The token needs at least 20 characters. With 19 the text is not taken for a sign-in code,
    // while with 20 the check moves on to the server, as the different message for the other
    // server shows.
    void qrChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("19-character token") << qrText(19, "127.0.0.1") << "That is not a Quorvex sign-in code.";
        QTest::newRow("other scheme") << QStringLiteral("https://qr?t=") + QString(24, 'k') + "&h=127.0.0.1"
                                      << "That is not a Quorvex sign-in code.";
        QTest::newRow("other host part") << QStringLiteral("quorvex://dial?t=") + QString(24, 'k') + "&h=127.0.0.1"
                                         << "That is not a Quorvex sign-in code.";
        QTest::newRow("other server") << qrText(20, "cloud.other.test") << "This code is for a different Quorvex server.";
        // A code that names no server is treated like one for another server, not accepted for the
        // current one.
        QTest::newRow("no server") << QStringLiteral("quorvex://qr?t=") + QString(20, 'k')
                                   << "This code is for a different Quorvex server.";
    }
    void qrChecks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QCoro::waitFor(f.controller->loginWithQr(text)), expected);
        // The token is a credential, so a code that fails these checks must not be sent anywhere.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/qr-login")), 0);
    }

    // Shows what is tolerated in the scanned text and that a QR sign-in sets up the session as a
    // password sign-in does, including the return to the first tab.
    void qrSignIn()
    {
        f.controller->setSelectedTab(3);
        f.service->on("POST", QStringLiteral("/api/auth/qr-login"), Reply::json(sessionAnswer(makeJwt(3600), "r1")));
        // Spaces around the text and capital letters in the scheme and host part are accepted. The
        // token is exactly 20 characters, the shortest that passes.
        QVERIFY(!QCoro::waitFor(f.controller->loginWithQr(QStringLiteral("  QUORVEX://QR?t=") + QString(20, 'k')
                                                               + QStringLiteral("&h=127.0.0.1 "))));
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/auth/qr-login"));
        QCOMPARE(seen.size(), 1);
        // Just the token is sent. The server name in the code is used for the check on the device
        // and does not go into the request.
        QCOMPARE(seen[0].body, QByteArray("{\"token\":\"") + QByteArray(20, 'k') + "\"}");
        QCOMPARE(seen[0].header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!seen[0].hasHeader("Authorization"));
        QVERIFY(f.controller->user());
        QCOMPARE(f.controller->selectedTab(), 0);
        QVERIFY(storedValue(QStringLiteral("quorvex_user")));
    }

    // A QR sign-in and a company sign-up with a session remember the user for the sign-in
    // screen as a password sign-in does (keep-signed-in on), or forget (off).
    void otherSignInsRemember_data()
    {
        // Crosses both sign-in paths with both settings. The path also decides below which
        // controller call is made.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("keep");
        QTest::newRow("QR sign-in, kept") << "/api/auth/qr-login" << true;
        QTest::newRow("QR sign-in, not kept") << "/api/auth/qr-login" << false;
        QTest::newRow("company sign-up, kept") << "/api/tenants/register-with-series" << true;
        QTest::newRow("company sign-up, not kept") << "/api/tenants/register-with-series" << false;
    }
    void otherSignInsRemember()
    {
        QFETCH(QString, path);
        QFETCH(bool, keep);
        // Must come before the old values are planted: switching "keep" off clears remembered
        // values itself, and the sign-in would then have nothing left to forget.
        QCoro::waitFor(f.controller->setKeepSignedIn(keep));
        QSettings& prefs = Preferences::store();
        prefs.setValue(QStringLiteral("quorvex_remembered_email"), QStringLiteral("earlier@sample.test"));
        prefs.setValue(QStringLiteral("quorvex_remembered_company"), QStringLiteral("Earlier Ltd"));
        Preferences::sync();
        // The name and logo differ from the planted ones, so a kept row can pass only if the
        // sign-in really wrote them.
        Json user = sampleUser(QStringLiteral("qr.user@sample.test"));
        user["tenant_name"] = "Contoso";
        user["logo_url"] = "https://cdn.test/contoso.png";
        f.service->on("POST", path, Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r1"), user)));
        if (path.contains(QLatin1String("qr"))) {
            QVERIFY(!QCoro::waitFor(f.controller->loginWithQr(qrText(24, "127.0.0.1"))));
        } else {
            const SignUpResult r = QCoro::waitFor(f.controller->registerCompanyWithPlan(
                QStringLiteral("Quinn"), QStringLiteral("Contoso"), QStringLiteral("GB"), QStringLiteral("qr.user@sample.test"),
                10, QStringLiteral("pw-1234567890"), QStringLiteral("Team")));
            // The sign-up answer holds a token, so it also opens a session. Without that there
            // would be no user to remember.
            QVERIFY(r.signedIn);
        }
        QVERIFY(f.controller->user());
        // When not kept, the expected values are empty. A missing preference also reads as an
        // empty string, so this accepts removed keys.
        const QString email = keep ? QStringLiteral("qr.user@sample.test") : QString();
        const QString company = keep ? QStringLiteral("Contoso") : QString();
        const QString logo = keep ? QStringLiteral("https://cdn.test/contoso.png") : QString();
        QCOMPARE(f.controller->rememberedEmail(), email);
        QCOMPARE(f.controller->rememberedCompany(), company);
        QCOMPARE(f.controller->rememberedLogoUrl(), logo);
        QCOMPARE(prefs.value(QStringLiteral("quorvex_remembered_email")).toString(), email);
        QCOMPARE(prefs.value(QStringLiteral("quorvex_remembered_company")).toString(), company);
        QCOMPARE(prefs.value(QStringLiteral("quorvex_remembered_logo_url")).toString(), logo);
        // No password went through this sign-in: none is saved for biometric sign-in.
        QVERIFY(!storedValue(QStringLiteral("quorvex_biometric_creds")));
    }

    // Unlike the password sign-in, an unreadable 200 here gives the same text as no answer at all.
    void qrErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("expected");
        // A 410 without a text has its own message, telling the user that the code ran out and a
        // new one is needed.
        QTest::newRow("410 empty") << 410 << QByteArray() << false << "This code has expired. Create a new one.";
        QTest::newRow("400 error") << 400 << QByteArray("{\"error\":\"Code already used\"}") << false << "Code already used";
        QTest::newRow("200 not object") << 200 << QByteArray("[]") << false << "Could not reach the server. Check your connection.";
        // A null token is handled like a missing one, not turned into text and used as a session.
        QTest::newRow("200 without token") << 200 << QByteArray("{\"token\":null}") << false
                                           << "The server did not return a session. Please try again.";
        QTest::newRow("time-out") << 0 << QByteArray() << true << "Could not reach the server. Check your connection.";
    }
    void qrErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, silent);
        QFETCH(QString, expected);
        if (silent)
            f.service->on("POST", QStringLiteral("/api/auth/qr-login"), Reply::silence());
        else
            f.service->on("POST", QStringLiteral("/api/auth/qr-login"), Reply::text(status, answer, "application/json"));
        const auto signIn = [this] { return f.controller->loginWithQr(qrText(24, "127.0.0.1")); };
        // This path is given 10 seconds to time out, compared with 6 for the password sign-in.
        QCOMPARE(silent ? untilTimedOut(10s, signIn) : QCoro::waitFor(signIn()), expected);
        QVERIFY(!f.controller->user());
    }

    // The series starts at 1001 and the rows fit an end of 1000 plus the extensions, held between
    // 1 and 100: 12 gives 1012, 0 is raised to 1 for 1001, and 250 is cut to 100 for 1100.
    void signUpBody_data()
    {
        QTest::addColumn<int>("extensions");
        QTest::addColumn<int>("seriesEnd");
        QTest::newRow("250") << 250 << 1100;
        QTest::newRow("0") << 0 << 1001;
        QTest::newRow("12") << 12 << 1012;
    }
    // The names and e-mail are given with spaces around them and must arrive trimmed, with the
    // e-mail in lower case. The password must arrive with its spaces.
    void signUpBody()
    {
        QFETCH(int, extensions);
        QFETCH(int, seriesEnd);
        // No token and no message: the account exists, but the user is not signed in, and the
        // controller supplies its own text.
        f.service->on("POST", QStringLiteral("/api/tenants/register-with-series"),
                      Reply::json(201, Json{{"verification_required", true}}));
        const SignUpResult r = QCoro::waitFor(f.controller->registerCompanyWithPlan(
            QStringLiteral(" Ada Admin "), QStringLiteral(" Acme "), QStringLiteral("PK"), QStringLiteral(" Ada@Acme.TEST "),
            extensions, QStringLiteral(" pass phrase 1 "), QStringLiteral("growth")));
        QVERIFY(!r.error);
        QCOMPARE(r.message, QStringLiteral("Account created! Check email to verify then sign in."));
        QVERIFY(!r.signedIn);
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/tenants/register-with-series"));
        QCOMPARE(seen.size(), 1);
        // Compared byte for byte, including the fixed billing type and series start that the
        // caller does not pass in.
        QCOMPARE(seen[0].body,
                 QByteArray("{\"company_name\":\"Acme\",\"admin_name\":\"Ada Admin\",\"admin_email\":\"ada@acme.test\","
                            "\"admin_password\":\" pass phrase 1 \",\"plan_package\":\"growth\",\"target_country\":\"PK\","
                            "\"billing_type\":\"prepaid\",\"series_start\":1001,\"series_end\":")
                     + QByteArray::number(seriesEnd) + "}");
        QVERIFY(!seen[0].hasHeader("Authorization"));
    }

    // The rows separate three outcomes: an error, an account without a session, and an account
    // with one. An invalid QVariant means the field is not set.
    void signUpAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("refresh");
        // Shared by the rows below. It has its own refresh token, "RU", so the tests can see which
        // of two sources was used.
        const QByteArray user = "\"user\":{\"email\":\"ada@acme.test\",\"role\":\"tenant_admin\",\"refresh_token\":\"RU\"}";
        QTest::newRow("409 error") << 409 << QByteArray("{\"error\":\"Company exists\"}") << QVariant("Company exists")
                                   << QVariant() << false << "";
        QTest::newRow("500 object") << 500 << QByteArray("{}") << QVariant("Signup failed (500).") << QVariant() << false << "";
        QTest::newRow("500 html") << 500 << QByteArray("<html/>") << QVariant("Unable to reach {base} for signup.")
                                  << QVariant() << false << "";
        // A user object alone does not sign anyone in. Without a token only the message is passed
        // on.
        QTest::newRow("no token") << 200 << QByteArray("{\"message\":\"Check mail\"," + user + "}") << QVariant()
                                  << QVariant("Check mail") << false << "";
        // Both places hold a refresh token, and the top-level "RT" wins over "RU" in the user.
        // With no message in the answer, the default text is used.
        QTest::newRow("top-level refresh first")
            << 201 << QByteArray("{\"token\":\"T\",\"refresh_token\":\"RT\"," + user + "}") << QVariant()
            << QVariant("Company workspace ready.") << true << "RT";
        // With no refresh token at the top level, the one inside the user is taken, so the session
        // can still be renewed.
        QTest::newRow("refresh from user") << 200 << QByteArray("{\"token\":\"T\",\"message\":\"Welcome\"," + user + "}")
                                           << QVariant() << QVariant("Welcome") << true << "RU";
    }
    void signUpAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QVariant, error);
        QFETCH(QVariant, message);
        QFETCH(bool, signedIn);
        QFETCH(QString, refresh);
        f.service->on("POST", QStringLiteral("/api/tenants/register-with-series"),
                      Reply::text(status, answer, "application/json"));
        const SignUpResult r = QCoro::waitFor(f.controller->registerCompanyWithPlan(
            "Ada", "Acme", "PK", "ada@acme.test", 5, "passphrase12", "growth"));
        QString expectedError = error.toString();
        expectedError.replace(QStringLiteral("{base}"), f.service->baseUrl().toString());
        // A row without an error expects an empty string, which is also what a result without an
        // error gives.
        QCOMPARE(r.error.value_or(QString()), error.isValid() ? expectedError : QString());
        QCOMPARE(r.message.value_or(QString()), message.toString());
        QCOMPARE(r.signedIn, signedIn);
        QCOMPARE(bool(f.controller->user()), signedIn);
        // There is no user to look at after a failed or unfinished sign-up, so these checks apply
        // to signed-in rows alone.
        if (signedIn) {
            QCOMPARE(f.controller->user()->refreshToken, refresh);
            // Shows that the user's role came through: "tenant_admin" counts as an administrator.
            QVERIFY(f.controller->user()->isAdmin());
            QVERIFY(storedValue(QStringLiteral("quorvex_user")));
        }
    }

    // The address check wants more than an "@": "sam@host" has no dot after it and is refused, as
    // is an address with a space inside.
    void passwordReset_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status"); // 0: no answer; -1: no request expected
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("not an address") << "sam@host" << -1 << QVariant("Enter the email address you sign in with.");
        QTest::newRow("space inside") << "sam smith@x.test" << -1 << QVariant("Enter the email address you sign in with.");
        QTest::newRow("200") << " Sam@X.test " << 200 << QVariant();
        // A 404 gives the user the same result as a 200, so the screen does not tell whether the
        // address has an account.
        QTest::newRow("404 is success") << "sam@x.test" << 404 << QVariant();
        QTest::newRow("429") << "sam@x.test" << 429
                             << QVariant("Too many requests. Please wait a few minutes and try again.");
        QTest::newRow("500") << "sam@x.test" << 500
                             << QVariant("The server could not send the email right now. Try again later.");
        QTest::newRow("time-out") << "sam@x.test" << 0 << QVariant("Could not reach the server. Check your connection.");
    }
    void passwordReset()
    {
        QFETCH(QString, email);
        QFETCH(int, status);
        QFETCH(QVariant, expected);
        // The -1 rows also script an answer, but it goes unused because the address is refused
        // first.
        if (status == 0)
            f.service->on("POST", QStringLiteral("/api/auth/forgot"), Reply::silence());
        else
            f.service->on("POST", QStringLiteral("/api/auth/forgot"), Reply::json(status, Json::object()));
        const auto ask = [&] { return f.controller->requestPasswordReset(email); };
        const auto result = status == 0 ? untilTimedOut(10s, ask) : QCoro::waitFor(ask());
        QCOMPARE(result.value_or(QString()), expected.toString());
        // value_or() makes a missing text and an empty one look alike, so this also checks whether
        // there was an error at all.
        QCOMPARE(bool(result), expected.isValid());
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/auth/forgot"));
        // A time-out has status 0 and still expects one request. Only the negative rows expect
        // none.
        QCOMPARE(seen.size(), status < 0 ? 0 : 1);
        if (status == 200)
            QCOMPARE(seen[0].body, QByteArray("{\"email\":\"sam@x.test\"}"));
    }

    // Checks all sides of a sign-out: the state in memory, the two requests sent for the old
    // session, what is erased from storage and what must stay.
    void logoutSendsTwoRequestsAndForgetsTheSession()
    {
        const QString token = makeJwt(3600);
        f.signIn(token, QStringLiteral("refresh-9"));
        // The phone profiles and the active profile are planted here so that their absence at the
        // end proves the sign-out removed them.
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_sip_profiles"), QStringLiteral("[]")));
        Preferences::store().setValue(QStringLiteral("quorvex_active_sip_profile_id"), QStringLiteral("p1"));
        f.controller->setSelectedTab(5);
        // Waits for the live connection first, or the later check that it is closed could pass
        // because it had never opened.
        QTRY_VERIFY(f.controller->realtimeConnected());

        QCoro::waitFor(f.controller->logout());
        QVERIFY(!f.controller->user());
        QCOMPARE(f.controller->selectedTab(), 0);
        QVERIFY(!f.controller->realtimeConnected());
        // No reason was passed to logout(), so the sign-in screen must have nothing to announce.
        QVERIFY(!f.controller->sessionNotice());
        QVERIFY(f.controller->registeredExtension().isEmpty());

        // Polled, because the requests need not have reached the service when logout() finishes.
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 1);
        QTRY_COMPARE(f.service->countOf("DELETE", QStringLiteral("/api/mobile/push-token")), 1);
        const auto out = f.service->requestsTo("POST", QStringLiteral("/api/auth/logout"))[0];
        QCOMPARE(out.body, QByteArray("{\"refresh_token\":\"refresh-9\"}"));
        QCOMPARE(out.header("Authorization"), "Bearer " + token.toUtf8());
        const auto push = f.service->requestsTo("DELETE", QStringLiteral("/api/mobile/push-token"))[0];
        // The session is already gone from the controller by now, so the request must have been
        // given the old token. Without it the service could not tell whose push registration to
        // delete.
        QCOMPARE(push.header("Authorization"), "Bearer " + token.toUtf8());
        QVERIFY(push.body.isEmpty());

        QVERIFY(!storedValue(QStringLiteral("quorvex_user")));
        QVERIFY(!storedValue(QStringLiteral("quorvex_sip_profiles")));
        QVERIFY(!Preferences::store().contains(QStringLiteral("quorvex_active_sip_profile_id")));
        // Kept: biometric sign-in stays on offer.
        QVERIFY(storedValue(QStringLiteral("quorvex_biometric_creds")));
        QCOMPARE(f.controller->rememberedEmail(), QStringLiteral("agent@sample.test"));
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_remembered_email")).toString(),
                 QStringLiteral("agent@sample.test"));
        QVERIFY(f.controller->keepSignedIn());
        QVERIFY(f.controller->hasSavedBiometricLogin());
    }

    void logoutWithoutRefreshTokenSendsEmptyBody()
    {
        // An empty refresh token is left out of the request, so the body is an empty object and
        // not a field with a blank value.
        f.signIn(makeJwt(3600), QString());
        QCoro::waitFor(f.controller->logout(QStringLiteral("Bye")));
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 1);
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/logout"))[0].body, QByteArray("{}"));
        // The text given to logout() becomes the notice shown after signing out.
        QCOMPARE(f.controller->sessionNotice(), QStringLiteral("Bye"));
    }

    void lockSurvivesQrButNotPasswordSignIn()
    {
        // A session restored locked, then signed out from the lock screen.
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_unlock"), true);
        // Builds the stored record through the same class that reads it back, so the format
        // matches what initialize() expects.
        AuthUser u = AuthUser::fromJson(sampleUser(), true, makeJwt(3600), QStringLiteral("r"));
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_user"), QString::fromUtf8(json::dump(u.toJson()))));
        Timing::set(Delay::SplashMinimum, 0ms);
        // Restores the stored session. With biometric unlock on, it comes back locked.
        QCoro::waitFor(f.controller->initialize());
        QVERIFY(f.controller->appLocked());
        QCoro::waitFor(f.controller->logout());
        // Signing out does not lift the lock. Otherwise the lock screen could be left behind
        // simply by signing out.
        QVERIFY(f.controller->appLocked());

        f.service->on("POST", QStringLiteral("/api/auth/qr-login"), Reply::json(sessionAnswer(makeJwt(3600), "r1")));
        QVERIFY(!QCoro::waitFor(f.controller->loginWithQr(qrText(24, "127.0.0.1"))));
        // The lock is still there after a full QR sign-in, even though a new user session exists.
        QVERIFY(f.controller->appLocked());
        QCoro::waitFor(f.controller->logout());

        f.service->on("POST", QStringLiteral("/api/auth/login"), Reply::json(sessionAnswer(makeJwt(3600), "r1")));
        // Typing the password does what the QR code did not: it clears the lock.
        QVERIFY(!login(QStringLiteral("a@b.test"), QStringLiteral("pw")));
        QVERIFY(!f.controller->appLocked());
    }

    // Turns the setting on and then off during one session and checks that storage follows at
    // once, not at the next sign-in.
    void keepSignedInSwitch()
    {
        f.signIn(makeJwt(3600), QStringLiteral("r1"), false);
        QVERIFY(!storedValue(QStringLiteral("quorvex_user")));
        // The session began without being kept, so this has to write the current user to the store
        // and remember the company.
        QCoro::waitFor(f.controller->setKeepSignedIn(true));
        QVERIFY(storedValue(QStringLiteral("quorvex_user")));
        QCOMPARE(f.controller->rememberedCompany(), QStringLiteral("Northwind"));
        QVERIFY(!storedValue(QStringLiteral("quorvex_biometric_creds"))); // only a password sign-in saves them
        // Planted by hand, since there is nothing stored at this point and the removal below could
        // not be seen.
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_biometric_creds"), QStringLiteral("{}")));
        QCoro::waitFor(f.controller->setKeepSignedIn(false));
        QVERIFY(!storedValue(QStringLiteral("quorvex_user")));
        QVERIFY(!storedValue(QStringLiteral("quorvex_biometric_creds")));
        QVERIFY(f.controller->rememberedCompany().isEmpty());
        QVERIFY(!Preferences::store().value(QStringLiteral("quorvex_keep_signed_in")).toBool());
        QVERIFY(f.controller->user()); // the session itself goes on
    }

    // Walks through a sign-in, a refused request and a failed refresh with debug output on, then
    // searches every captured line for the three secrets.
    void noSecretReachesTheLog()
    {
        // Turns on debug messages in all categories, so that lines normally filtered out are
        // searched too.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        g_capturedLog.clear();
        const auto previous = qInstallMessageHandler(captureLog);
        const QString token = makeJwt(3600);
        f.service->on("POST", QStringLiteral("/api/auth/login"),
                      Reply::json(sessionAnswer(token, QStringLiteral("refresh-secret"))));
        login(QStringLiteral("a@b.test"), QStringLiteral("pass-secret-1"));
        // The service repeats the secret in its error text, so logging an answer's body would be
        // caught, not just logging a request.
        f.service->on("GET", QStringLiteral("/api/team/x"), Reply::json(401, Json{{"error", "refresh-secret"}}));
        // The refresh is refused as well, so the 401 above cannot be repaired and the session
        // ends. That brings the forced sign-out into the captured log.
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), Reply::json(401, Json::object()));
        QCoro::waitFor(f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/x")));
        QTRY_VERIFY(!f.controller->user());
        // Restored before the checks, so that a failure is reported in the usual way and the list
        // does not grow while the loop goes over it.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // The const view keeps the loop from detaching, that is copying, the shared list.
        for (const QString& line : std::as_const(g_capturedLog)) {
            QVERIFY2(!line.contains(token) && !line.contains(QLatin1String("refresh-secret"))
                         && !line.contains(QLatin1String("pass-secret-1")),
                     qPrintable(line));
        }
    }
};

QUORVEX_TEST_MAIN(TestControllerSession)
#include "tst_controller_session.moc"
