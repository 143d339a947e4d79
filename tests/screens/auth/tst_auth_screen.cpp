// The sign-in screen over the real controller and the fake service: what typing and
// submitting sends, the validators' texts, the two-step round, failures, the reset dialog,
// the one-time session notice, company sign-up and the linked QR sign-in.

#include "screens/auth/auth_screen_harness.h"
#include "config/app_config.h"
#include "support/test_main.h"
#include "support/url_sink.h"
#include "theme/app_theme.h"

#include <QDesktopServices>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Drives the sign-in screen from the outside: a harness shows it over the fixture's controller,
// and a fake service answers and records the requests. A test scripts the replies and any stored
// state first, shows the screen, acts through object names, then reads banners, field errors,
// controller state and the recorded requests. Results that arrive through the event loop are
// awaited with the QTRY macros, and once one has arrived, facts that came with it are compared
// directly. The fixture is set up and torn down around every test run, while the harness exists
// only after the screen has been shown.
const QString kSignUpPath = QStringLiteral("/api/tenants/register-with-series");
const QString kLoginPath = QStringLiteral("/api/auth/login");
const QString kQrPath = QStringLiteral("/api/auth/qr-login");

// Parsing the body and dumping it again gives one fixed spelling, so tests can compare whole
// bodies as bytes. That also catches extra, missing or reordered keys.
Json bodyOf(const RecordedRequest& r) { return r.json(); }

} // namespace


// Qt Test runs the private slots as tests, except init, cleanup and the _data slots, which it
// calls around them. The helpers sit in the plain private section so that they are not run as
// tests.
class TestAuthScreen : public QObject {
    Q_OBJECT
private:
    // Declared before the harness, so it is destroyed after it; the screen uses this fixture's
    // controller.
    ControllerFixture f;
    // Null until showScreen() runs. The helpers below dereference it without a check, so they may
    // be called only after that.
    std::unique_ptr<AuthScreenHarness> h;

    QQmlEngine* engine() const { return h->engine; }

    // May be called twice in one test: the assignment destroys the earlier harness before show()
    // opens the new one on the same controller. The default width is above the 900 threshold, so
    // tests get the wide layout unless they ask otherwise.
    void showScreen(int width = 1100)
    {
        h = std::make_unique<AuthScreenHarness>();
        // A failing QVERIFY returns from this helper only, not from the test that called it. That
        // is why callers look at currentTestFailed() straight afterwards and stop.
        QVERIFY(h->show(f.controller, width));
    }

    // Leaves the focus in the password field, typed last, so a test can go on with pressEnter() to
    // submit.
    void fillSignIn(const QString& email, const QString& password)
    {
        QVERIFY(h->type(QStringLiteral("emailField"), email));
        QVERIFY(h->type(QStringLiteral("passwordField"), password));
    }

    // Opens a QR sign-in link the way the link listener does.
    void openLink(const QString& link) { f.controller->handleDeepLink(link); }

    // The token has 24 characters and the host is the one the tests' server runs on, so this link
    // passes both checks. refusedQrCodes() changes one of the two at a time.
    QString validQrLink(const QString& host = QStringLiteral("127.0.0.1"))
    {
        return QStringLiteral("quorvex://qr?t=abcdefghijklmnopqrstuvwx&h=") + host;
    }

private Q_SLOTS:
    // Runs before every test function and before every row of a table, so scripted replies and
    // sign-ins from one row do not carry over.
    void init() { f.setUp(this); }
    void cleanup()
    {
        // The screen was given the fixture's controller, so it has to be gone before the fixture
        // is torn down.
        h.reset();
        f.tearDown();
    }

    void signInSendsTheRequestAsTyped()
    {
        f.service->on("POST", kLoginPath, Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r1"))));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(h->textOf(QStringLiteral("formTitle")), QStringLiteral("Welcome back"));
        QCOMPARE(h->textOf(QStringLiteral("submitButton")), QStringLiteral("Sign in"));
        QVERIFY(!h->shown(QStringLiteral("codeField")));
        QVERIFY(!h->shown(QStringLiteral("biometricButton")));
        // The desktop build offers no camera scanning.
        QVERIFY(!h->shown(QStringLiteral("scanQrButton")));

        // Spaces surround both texts and the e-mail has capitals. The body further down shows the
        // difference in treatment: the e-mail is trimmed and lower-cased, while the password keeps
        // its edge and inner spaces.
        fillSignIn(QStringLiteral(" Agent@Sample.TEST "), QStringLiteral(" p w "));
        // The option starts on, so one click turns it off; keepSignedIn() is checked at the end
        // for that reason.
        QVERIFY(h->click(QStringLiteral("rememberLogin"))); // keep me signed in: off
        QVERIFY(h->click(QStringLiteral("submitButton")));
        // A user on the controller means the answer has been handled, so the request is certainly
        // recorded by the time it is read below.
        QTRY_VERIFY(f.controller->user().has_value());

        const auto sent = f.service->requestsTo("POST", kLoginPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(json::dump(bodyOf(sent[0])),
                 QByteArray("{\"email\":\"agent@sample.test\",\"password\":\" p w \"}"));
        // The client header says "mobile" in this desktop build too.
        QCOMPARE(sent[0].header("x-quorvex-client"), QByteArray("mobile"));
        QVERIFY(!f.controller->keepSignedIn());
    }

    void enterInThePasswordFieldSubmitsOnceWhileBusy()
    {
        Reply slow = Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r1")));
        // The delay keeps the first request open long enough to see the busy state and press Enter
        // again. An immediate answer could end the busy state before the checks look at it.
        slow.delayMs = 200;
        f.service->on("POST", kLoginPath, slow);
        showScreen();
        if (QTest::currentTestFailed())
            return;
        fillSignIn(QStringLiteral("agent@sample.test"), QStringLiteral("x"));
        h->pressEnter();
        QTRY_VERIFY(h->busy());
        QVERIFY(!h->item(QStringLiteral("submitButton"))->isEnabled());
        QVERIFY(h->shown(QStringLiteral("submitProgress")));
        // The disabled button does not by itself stop the Enter key, so the key is tried
        // separately while the request is open. The count of 1 at the end shows that this press
        // sent nothing.
        h->pressEnter();
        QTRY_VERIFY(f.controller->user().has_value());
        QCOMPARE(f.service->countOf("POST", kLoginPath), 1);
    }

    void validatorTexts_data()
    {
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("companyError");
        // An empty expected text means the field shows no error. Here both fields are wrong, and
        // both errors must appear from one submit, not one after the other.
        QTest::newRow("empty sign-in") << false << "" << "" << "" << "Enter your work email" << "Enter your password" << "";
        QTest::newRow("spaces-only email") << false << "" << "   " << "x" << "Enter your work email" << "" << "";
        QTest::newRow("no dot after the at") << false << "" << "amy@clinic" << "x" << "Enter a valid email address"
                                             << "" << "";
        // Two rules fail together: " A " trims to one character where two are needed, and the
        // password is one short of ten. The valid e-mail between them must stay without an error.
        QTest::newRow("company: short name, nine-character password")
            << true << " A " << "amy@clinic.test" << "123456789" << "" << "Use at least 10 characters"
            << "Enter your company name";
    }
    void validatorTexts()
    {
        QFETCH(bool, company);
        QFETCH(QString, companyName);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(QString, companyError);
        showScreen();
        if (QTest::currentTestFailed())
            return;
        if (company) {
            // The company name field does not exist until company mode has been chosen, so the
            // switch and the wait for the new title come before typing into it.
            QVERIFY(h->click(QStringLiteral("modeSwitch")));
            QTRY_COMPARE(h->textOf(QStringLiteral("formTitle")), QStringLiteral("Create your company"));
            QVERIFY(h->type(QStringLiteral("companyNameField"), companyName));
        }
        // An empty column leaves the field untouched, so the row also covers a form that was never
        // edited.
        if (!email.isEmpty())
            QVERIFY(h->type(QStringLiteral("emailField"), email));
        if (!password.isEmpty())
            QVERIFY(h->type(QStringLiteral("passwordField"), password));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        // Only the first error is awaited; the others are set by the same submit. In the sign-in
        // rows the company field was never made, and its error is expected to read as empty.
        QTRY_COMPARE(h->fieldError(QStringLiteral("emailField")), emailError);
        QCOMPARE(h->fieldError(QStringLiteral("passwordField")), passwordError);
        QCOMPARE(h->fieldError(QStringLiteral("companyNameField")), companyError);
        // Nothing was sent before a later round trip.
        QVERIFY(f.roundTrip());
        // The total equals the number of health checks, so no sign-in or sign-up request was
        // recorded. Comparing the two counts avoids fixing how many health checks took place.
        QCOMPARE(f.service->requests().size(), f.service->countOf("GET", QStringLiteral("/api/health")));
        QVERIFY(!h->busy());
    }

    void twoStepRound()
    {
        // One path serves both rounds, so the reply depends on the body: without a code it asks
        // for the second step, with one it returns a session. Any code is accepted here, because
        // the screen's own check is what is being tested.
        f.service->on("POST", kLoginPath, [](const RecordedRequest& r) {
            if (!json::get(r.json(), "totp_code"))
                return Reply::json(Json{{"requires_2fa", true}});
            return Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r1")));
        });
        showScreen();
        if (QTest::currentTestFailed())
            return;
        fillSignIn(QStringLiteral("agent@sample.test"), QStringLiteral("secret"));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_VERIFY(h->shown(QStringLiteral("codeField")));
        QCOMPARE(h->textOf(QStringLiteral("submitButton")), QStringLiteral("Verify & Sign in"));
        QCOMPARE(h->banner(QStringLiteral("noticeBanner")),
                 QStringLiteral("Two-factor authentication is enabled. Enter the 6-digit code from your authenticator app."));
        // The first round proves the password but must not sign anyone in yet.
        QVERIFY(!f.controller->user());

        // Seven digits are refused on the screen; the field takes at most 11 characters.
        QVERIFY(h->type(QStringLiteral("codeField"), QStringLiteral("1234567")));
        // This submit must stop at the screen. The test presses submit three times in all but
        // finds two requests at the end, and this is the one that was not sent.
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_COMPARE(h->fieldError(QStringLiteral("codeField")),
                     QStringLiteral("Enter the 6-digit code, or a 10-digit backup code"));
        // type() replaces what was there. Of these 15 characters the field keeps the first 11,
        // which is just enough for a ten-digit backup code with its dash.
        QVERIFY(h->type(QStringLiteral("codeField"), QStringLiteral("12345-678901234")));
        QCOMPARE(h->fieldText(QStringLiteral("codeField")), QStringLiteral("12345-67890"));

        QVERIFY(h->type(QStringLiteral("codeField"), QStringLiteral("123 456")));
        h->pressEnter();
        QTRY_VERIFY(f.controller->user().has_value());
        const auto sent = f.service->requestsTo("POST", kLoginPath);
        QCOMPARE(sent.size(), 2);
        // The second request repeats the e-mail and password from the first and adds the code
        // without its space: "123 456" goes out as "123456".
        QCOMPARE(json::dump(bodyOf(sent[1])),
                 QByteArray("{\"email\":\"agent@sample.test\",\"password\":\"secret\",\"totp_code\":\"123456\"}"));
    }

    void leavingTheCodeStep()
    {
        // The reply asks for a code whatever is sent, so the second submit is judged by its
        // request and not by a sign-in.
        f.service->on("POST", kLoginPath, Reply::json(Json{{"requires_2fa", true}}));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        fillSignIn(QStringLiteral("agent@sample.test"), QStringLiteral("secret"));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_VERIFY(h->shown(QStringLiteral("codeField")));
        // A complete, valid code is typed before leaving, so that the empty field and the
        // code-free request below show it was really dropped.
        QVERIFY(h->type(QStringLiteral("codeField"), QStringLiteral("123456")));
        // The button at the end of the code field is the way back to the plain sign-in form.
        QVERIFY(h->click(QStringLiteral("codeFieldTrailing")));
        QTRY_VERIFY(!h->shown(QStringLiteral("codeField")));
        QCOMPARE(h->textOf(QStringLiteral("submitButton")), QStringLiteral("Sign in"));
        QCOMPARE(h->banner(QStringLiteral("noticeBanner")), QString());
        QCOMPARE(h->fieldText(QStringLiteral("codeField")), QString());
        // The next submit sends no code.
        QVERIFY(h->click(QStringLiteral("submitButton")));
        // The second answer asks for a code again, so the wait is on the request count, and last()
        // is then the submit made after leaving the step.
        QTRY_COMPARE(f.service->countOf("POST", kLoginPath), 2);
        QVERIFY(!json::get(bodyOf(f.service->requestsTo("POST", kLoginPath).last()), "totp_code"));
    }

    void refusedSignInShowsTheControllersText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // With an empty body there is no text to pass on, so the message is made on the client and
        // names the host. The second row's body has an error text, which is shown as it came.
        QTest::newRow("401 empty") << 401 << QByteArray() << "Invalid email or password on 127.0.0.1.";
        QTest::newRow("503 with error") << 503 << QByteArray("{\"error\":\"Down for maintenance\"}")
                                        << "Down for maintenance";
    }
    void refusedSignInShowsTheControllersText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        f.service->on("POST", kLoginPath, Reply::text(status, body, "application/json"));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        fillSignIn(QStringLiteral("agent@sample.test"), QStringLiteral("wrong"));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_COMPARE(h->banner(QStringLiteral("errorBanner")), expected);
        QVERIFY(!h->busy());
        // A refusal keeps both texts, so the user can correct one of them without typing the other
        // again.
        QCOMPARE(h->fieldText(QStringLiteral("emailField")), QStringLiteral("agent@sample.test"));
        QCOMPARE(h->fieldText(QStringLiteral("passwordField")), QStringLiteral("wrong"));
        // A new action clears the banner first.
        f.service->on("POST", kLoginPath, Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r1"))));
        // Scripting the path again replaced the refusal. Because the fields kept their texts, one
        // more click is a full retry.
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_VERIFY(f.controller->user().has_value());
    }

    void resetDialog()
    {
        f.service->on("POST", QStringLiteral("/api/auth/forgot"), Reply::json(Json::object()));
        // The refused sign-in is there to put up an error banner first. The later check that this
        // banner is empty would otherwise prove nothing.
        f.service->on("POST", kLoginPath, Reply::text(401, QByteArray()));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        fillSignIn(QStringLiteral("  amy@clinic.test  "), QStringLiteral("x"));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_VERIFY(!h->banner(QStringLiteral("errorBanner")).isEmpty());

        QVERIFY(h->click(QStringLiteral("forgotPassword")));
        QTRY_VERIFY(h->dialogOpen(QStringLiteral("resetDialog")));
        QCOMPARE(h->textOf(QStringLiteral("resetDialogTitle")), QStringLiteral("Reset your password"));
        // The dialog starts with the e-mail from the form, already trimmed of its spaces.
        QCOMPARE(h->fieldText(QStringLiteral("resetEmail")), QStringLiteral("amy@clinic.test"));

        // The controller's refusal stays under the field; the dialog stays open.
        QVERIFY(h->type(QStringLiteral("resetEmail"), QStringLiteral("nobody")));
        // The text has no "@", so it is refused before anything is sent, which the request count
        // below confirms.
        QVERIFY(h->click(QStringLiteral("resetSend")));
        QTRY_COMPARE(h->fieldError(QStringLiteral("resetEmail")), QStringLiteral("Enter the email address you sign in with."));
        QVERIFY(h->dialogOpen(QStringLiteral("resetDialog")));
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/forgot")), 0);

        QVERIFY(h->type(QStringLiteral("resetEmail"), QStringLiteral("Amy@Clinic.test")));
        QVERIFY(h->click(QStringLiteral("resetSend")));
        QTRY_VERIFY(!h->dialogOpen(QStringLiteral("resetDialog")));
        // The service answers with an empty object, so this text comes from the client.
        QCOMPARE(h->banner(QStringLiteral("noticeBanner")),
                 QStringLiteral("If that email has a Quorvex account, a reset link is on its way."));
        QCOMPARE(h->banner(QStringLiteral("errorBanner")), QString());
        // value(0) gives a default request when the list is empty, so a missing request shows up
        // as a failed comparison; indexing an empty list would stop the program.
        QCOMPARE(json::dump(bodyOf(f.service->requestsTo("POST", QStringLiteral("/api/auth/forgot")).value(0))),
                 QByteArray("{\"email\":\"amy@clinic.test\"}"));
    }

    void cancellingTheResetDialogChangesNothing()
    {
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(h->click(QStringLiteral("forgotPassword")));
        QTRY_VERIFY(h->dialogOpen(QStringLiteral("resetDialog")));
        QVERIFY(h->click(QStringLiteral("resetCancel")));
        QTRY_VERIFY(!h->dialogOpen(QStringLiteral("resetDialog")));
        QCOMPARE(h->banner(QStringLiteral("noticeBanner")), QString());
        // Zero is compared directly here, since this test makes no round trip of its own and the
        // dialog must not cause any request.
        QCOMPARE(f.service->requests().size(), 0);
    }

    void sessionNoticeShowsOnce()
    {
        f.signIn(makeJwt(3600));
        // The reason is handed over while no screen exists, so the controller has to keep it until
        // one opens. waitFor() runs the event loop until the logout has finished.
        QCoro::waitFor(f.controller->logout(QStringLiteral("Your session expired. Please sign in again.")));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(h->banner(QStringLiteral("errorBanner")), QStringLiteral("Your session expired. Please sign in again."));
        // The remembered e-mail fills the field.
        QCOMPARE(h->fieldText(QStringLiteral("emailField")), QStringLiteral("agent@sample.test"));
        // A second screen on the same controller must not find the notice again: showing it the
        // first time uses it up.
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(h->banner(QStringLiteral("errorBanner")), QString());
    }

    void biometricButton()
    {
        f.auth->kinds = {BiometricKind::Face};
        f.signIn(makeJwt(3600)); // keep signed in: saves the credentials for biometric sign-in
        QCoro::waitFor(f.controller->logout());
        QCoro::waitFor(f.controller->biometricAuth().refreshAvailability());
        // Checks the preparation before the screen is involved: a sensor kind, credentials saved
        // by a sign-in, a logout and a refreshed availability. If this holds and the button is
        // still missing, the cause lies in the screen.
        QVERIFY(f.controller->canOfferBiometricSignIn());
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(h->shown(QStringLiteral("biometricButton")));
        // The label is taken from the controller, so the test does not depend on the wording for a
        // given kind.
        QCOMPARE(h->find(QStringLiteral("biometricButton"))->property("text").toString(),
                 QStringLiteral("Sign in with ") + f.controller->biometricAuth().friendlyLabel());
        QCOMPARE(h->find(QStringLiteral("biometricIcon"))->property("name").toString(), QStringLiteral("face"));
        // Drops what the preparation may have sent, so the count of 1 below belongs to the
        // biometric sign-in alone.
        f.service->clearRequests();
        QVERIFY(h->click(QStringLiteral("biometricButton")));
        QTRY_VERIFY(f.controller->user().has_value());
        QCOMPARE(f.service->countOf("POST", kLoginPath), 1);
    }

    // A biometric sign-in on a two-step account finishes from the screen: the code round
    // needs only the code, the saved e-mail and password were never on it.
    void biometricSignInFinishesTheCodeRound()
    {
        f.auth->kinds = {BiometricKind::Fingerprint};
        f.signIn(makeJwt(3600));
        QCoro::waitFor(f.controller->logout());
        QCoro::waitFor(f.controller->biometricAuth().refreshAvailability());
        // Installed after the preparing sign-in, which has to finish without being asked for a
        // code.
        f.service->on("POST", kLoginPath, [](const RecordedRequest& r) {
            if (!json::get(r.json(), "totp_code"))
                return Reply::json(Json{{"requires_2fa", true}});
            return Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r2")));
        });
        f.service->clearRequests();
        showScreen();
        if (QTest::currentTestFailed())
            return;
        // The remembered e-mail would fill this field. Emptying it makes sure that a code round
        // that read the form would send the wrong body or stop at the validators.
        QVERIFY(h->type(QStringLiteral("emailField"), QString())); // both fields left empty
        QVERIFY(h->click(QStringLiteral("biometricButton")));
        QTRY_VERIFY(h->shown(QStringLiteral("codeField")));
        QVERIFY(h->type(QStringLiteral("codeField"), QStringLiteral("654321")));
        h->pressEnter();
        QTRY_VERIFY(f.controller->user().has_value());
        // In this round the empty e-mail and password fields must not be reported as errors,
        // because their values are not taken from the form.
        QCOMPARE(h->fieldError(QStringLiteral("passwordField")), QString());
        QCOMPARE(h->fieldError(QStringLiteral("emailField")), QString());
        const auto sent = f.service->requestsTo("POST", kLoginPath);
        QCOMPARE(sent.size(), 2);
        // The e-mail and password here are the ones saved by the earlier sign-in, and only the
        // code was typed. Both requests come after clearRequests(), so index 1 is the code round.
        QCOMPARE(json::dump(bodyOf(sent[1])),
                 QByteArray("{\"email\":\"agent@sample.test\",\"password\":\"pw-1234567890\",\"totp_code\":\"654321\"}"));
    }

    // The keyboard goes where the user types next: the e-mail field at open, the password
    // when the e-mail is remembered, the code field when the two-step prompt appears.
    void focusFollowsTheNextField()
    {
        showScreen();
        if (QTest::currentTestFailed())
            return;
        // The object name plus "Input" is the inner editor, which is the item that holds the
        // keyboard focus. The wait is needed because focus becomes active only once the window
        // does.
        QTRY_VERIFY(h->item(QStringLiteral("emailFieldInput"))->hasActiveFocus());
        // The first screen is removed before the controller signs in and out, so it cannot react
        // to those changes.
        h.reset();

        f.signIn(makeJwt(3600)); // remembers the e-mail
        QCoro::waitFor(f.controller->logout());
        f.service->on("POST", kLoginPath, Reply::json(Json{{"requires_2fa", true}}));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(h->item(QStringLiteral("passwordFieldInput"))->hasActiveFocus());
        // The keys go to the window and not to a named field, so they land wherever the focus is.
        // Looping over a QByteArray also leaves out the closing zero byte that a loop over the
        // bare literal would include.
        for (const char c : QByteArray("secret"))
            QTest::keyClick(h->window, c);
        QCOMPARE(h->fieldText(QStringLiteral("passwordField")), QStringLiteral("secret"));
        h->pressEnter();
        QTRY_VERIFY(h->shown(QStringLiteral("codeField")));
        QTRY_VERIFY(h->item(QStringLiteral("codeFieldInput"))->hasActiveFocus());
        for (const char c : QByteArray("123456"))
            QTest::keyClick(h->window, c);
        QCOMPARE(h->fieldText(QStringLiteral("codeField")), QStringLiteral("123456"));
        // The password is unchanged, so the six digits went to the code field alone and the focus
        // had really moved.
        QCOMPARE(h->fieldText(QStringLiteral("passwordField")), QStringLiteral("secret"));
    }

    // A focused field draws the 1.6-px accent outline; its label floats onto the outline
    // while the field is focused or filled and rests inside it otherwise.
    void fieldOutlineAndFloatingLabel()
    {
        showScreen();
        if (QTest::currentTestFailed())
            return;
        // Reads the border that is actually drawn, through the editor's background item. name()
        // gives the colour without its alpha, and the expected values use it too, so opacity is
        // not compared.
        const auto outline = [&](const char* field) {
            auto* input = h->item(QString::fromLatin1(field) + QStringLiteral("Input"));
            auto* background = qvariant_cast<QQuickItem*>(input->property("background"));
            auto* border = qvariant_cast<QObject*>(background->property("border"));
            return qMakePair(border->property("width").toReal(), border->property("color").value<QColor>().name());
        };
        // Where the label's middle stands: -1 on the outline's top edge, 0 inside the field.
        const auto labelPlace = [&](const char* field) {
            // Returns -1 for a label on the top edge, 0 for one resting inside and 1 for anything
            // else, including a missing item. A label still on its way gives 1, so a QTRY
            // comparison keeps polling until it settles.
            auto* input = h->item(QString::fromLatin1(field) + QStringLiteral("Input"));
            auto* label = h->item(QString::fromLatin1(field) + QStringLiteral("Label"));
            if (!input || !label)
                return 1;
            // The middle is mapped into the input's coordinates, where y = 0 is the top edge, with
            // 2 pixels of tolerance. In an input 50 high, a middle at 1.5 gives -1, at 24 it gives
            // 0 and at 10 it gives 1.
            const qreal middle = label->mapToItem(input, QPointF(0, label->height() / 2)).y();
            if (qAbs(middle) <= 2)
                return -1;
            return qAbs(middle - input->height() / 2) <= 2 ? 0 : 1;
        };
        // Fetches the theme object of the screen's own engine, so the expected colours come from
        // the theme in use and not from fixed values.
        auto* theme = engine()->singletonInstance<QuorvexTheme*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"));
        const ThemeData current = theme->current();
        QTRY_VERIFY(h->item(QStringLiteral("emailFieldInput"))->hasActiveFocus());
        QCOMPARE(outline("emailField"), qMakePair(qreal(1.6), current.fieldFocusBorder.name()));
        QCOMPARE(outline("passwordField"), qMakePair(qreal(1.0), current.fieldBorder.name()));
        QTRY_COMPARE(labelPlace("emailField"), -1);   // focused
        QCOMPARE(labelPlace("passwordField"), 0);     // empty, not focused
        QVERIFY(h->type(QStringLiteral("emailField"), QStringLiteral("a@b.test")));
        // Typing here takes the focus from the e-mail field. That field is now filled but not
        // focused, so its label must stay up while its outline returns to 1.0.
        QVERIFY(h->type(QStringLiteral("passwordField"), QStringLiteral("x")));
        QTRY_COMPARE(labelPlace("emailField"), -1);   // filled
        QCOMPARE(outline("emailField"), qMakePair(qreal(1.0), current.fieldBorder.name()));
        QVERIFY(h->type(QStringLiteral("passwordField"), QString()));
        // An emptied field keeps its label up while it has the focus. Moving the focus away is
        // what lets the label come to rest inside again.
        h->item(QStringLiteral("emailFieldInput"))->forceActiveFocus();
        QTRY_COMPARE(labelPlace("passwordField"), 0); // emptied and left
        // The label starts where the typed text starts.
        auto* label = h->item(QStringLiteral("passwordFieldLabel"));
        auto* input = h->item(QStringLiteral("passwordFieldInput"));
        QCOMPARE(label->mapToItem(input, QPointF(0, 0)).x(), input->property("leftPadding").toReal());
    }

    void signUpBody_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<int>("countryIndex");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QByteArray>("expected");
        // The empty texts and -1 mean "leave the control alone", so this row shows the defaults.
        // The admin name falls back to the company name, the country is the first in the list, and
        // Team's 10 extensions give the series 1001 to 1010.
        QTest::newRow("defaults") << QString() << -1 << QString()
                                  << QByteArray("{\"company_name\":\"Acme Dental\",\"admin_name\":\"Acme Dental\","
                                                "\"admin_email\":\"amy@acme.test\",\"admin_password\":\" long-pass-1 \","
                                                "\"plan_package\":\"Team\",\"target_country\":\"GB\","
                                                "\"billing_type\":\"prepaid\",\"series_start\":1001,\"series_end\":1010}");
        // Index 1 is Qatar, hence "QA". Starter allows one extension, so the series starts and
        // ends at 1001.
        QTest::newRow("Starter, Qatar, named admin")
            << QStringLiteral("Starter") << 1 << QStringLiteral("Amy Pond")
            << QByteArray("{\"company_name\":\"Acme Dental\",\"admin_name\":\"Amy Pond\","
                          "\"admin_email\":\"amy@acme.test\",\"admin_password\":\" long-pass-1 \","
                          "\"plan_package\":\"Starter\",\"target_country\":\"QA\","
                          "\"billing_type\":\"prepaid\",\"series_start\":1001,\"series_end\":1001}");
    }
    void signUpBody()
    {
        QFETCH(QString, package);
        QFETCH(int, countryIndex);
        QFETCH(QString, fullName);
        QFETCH(QByteArray, expected);
        // The service refuses the sign-up so that the form stays open, and its texts can be
        // compared after the request.
        f.service->on("POST", kSignUpPath, Reply::json(400, Json{{"error", "Company name taken"}}));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(h->click(QStringLiteral("modeSwitch")));
        QTRY_VERIFY(h->shown(QStringLiteral("companyNameField")));
        QVERIFY(!h->shown(QStringLiteral("rememberLogin")));
        QVERIFY(!h->shown(QStringLiteral("codeField")));
        QCOMPARE(h->textOf(QStringLiteral("submitButton")), QStringLiteral("Create company"));
        // The edge spaces are trimmed in the request but must remain in the field, which is
        // checked at the end.
        QVERIFY(h->type(QStringLiteral("companyNameField"), QStringLiteral(" Acme Dental ")));
        if (!fullName.isEmpty())
            QVERIFY(h->type(QStringLiteral("fullNameField"), fullName));
        if (!package.isEmpty())
            QVERIFY(h->click(QStringLiteral("packageCard_") + package));
        if (countryIndex >= 0) {
            QObject* combo = h->find(QStringLiteral("countryField"));
            combo->setProperty("currentIndex", countryIndex);
            // Setting currentIndex from code does not emit activated, which a combo box sends only
            // for a user's choice. The signal is therefore raised by hand, so that the form takes
            // over the new country.
            QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, countryIndex));
        }
        QVERIFY(h->type(QStringLiteral("emailField"), QStringLiteral("Amy@Acme.test")));
        QVERIFY(h->type(QStringLiteral("passwordField"), QStringLiteral(" long-pass-1 ")));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        // The banner means the answer has come back, so the recorded request can be read without a
        // further wait.
        QTRY_COMPARE(h->banner(QStringLiteral("errorBanner")), QStringLiteral("Company name taken"));
        const auto sent = f.service->requestsTo("POST", kSignUpPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(json::dump(bodyOf(sent[0])), expected);
        // A refusal keeps company mode and every typed text.
        QCOMPARE(h->textOf(QStringLiteral("formTitle")), QStringLiteral("Create your company"));
        QCOMPARE(h->fieldText(QStringLiteral("companyNameField")), QStringLiteral(" Acme Dental "));
        QCOMPARE(h->fieldText(QStringLiteral("passwordField")), QStringLiteral(" long-pass-1 "));
    }

    // Company mode's fields, made when it is first chosen, join the keyboard's path: Enter
    // moves from the company name to the full name and on to the e-mail, and Backtab from
    // the e-mail reaches the country list.
    void companyFieldsFollowTheKeyboard()
    {
        showScreen();
        if (QTest::currentTestFailed())
            return;
        // The field is looked up before the switch to show that it is not merely hidden but has
        // not been made yet.
        QVERIFY(!h->find(QStringLiteral("companyNameField")));
        QVERIFY(h->click(QStringLiteral("modeSwitch")));
        QTRY_VERIFY(h->shown(QStringLiteral("companyNameField")));
        QVERIFY(h->type(QStringLiteral("companyNameField"), QStringLiteral("Acme")));
        // Enter in this field moves the focus on and does not submit, although the form is still
        // incomplete.
        h->pressEnter();
        QTRY_VERIFY(h->item(QStringLiteral("fullNameFieldInput"))->hasActiveFocus());
        // Sent to the window, so the letters reach the full name only if Enter really moved the
        // focus there. The two texts at the end confirm it.
        for (const char c : QByteArray("Amy"))
            QTest::keyClick(h->window, c);
        h->pressEnter();
        QTRY_VERIFY(h->item(QStringLiteral("emailFieldInput"))->hasActiveFocus());
        // Fields made later could end up after the e-mail in the tab order. Going backwards from
        // the e-mail shows that the country list stands directly before it.
        QTest::keyClick(h->window, Qt::Key_Backtab);
        QTRY_VERIFY(h->item(QStringLiteral("countryField"))->hasActiveFocus());
        QCOMPARE(h->fieldText(QStringLiteral("companyNameField")), QStringLiteral("Acme"));
        QCOMPARE(h->fieldText(QStringLiteral("fullNameField")), QStringLiteral("Amy"));
    }

    void verificationNoticeReturnsToSignIn()
    {
        // The sign-up succeeds but brings no session, so the user has to stay signed out. The
        // notice is the message from this answer.
        f.service->on("POST", kSignUpPath,
                      Reply::json(201, Json{{"verification_required", true}, {"message", "Check your inbox to verify."}}));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(h->click(QStringLiteral("modeSwitch")));
        QTRY_VERIFY(h->shown(QStringLiteral("companyNameField")));
        QVERIFY(h->type(QStringLiteral("companyNameField"), QStringLiteral("Acme Dental")));
        QVERIFY(h->type(QStringLiteral("fullNameField"), QStringLiteral("Amy Pond")));
        // Business is not the default, so finding it again after the round through sign-in mode
        // shows that the choice was kept, not reset to Team.
        QVERIFY(h->click(QStringLiteral("packageCard_Business")));
        QVERIFY(h->type(QStringLiteral("emailField"), QStringLiteral("amy@acme.test")));
        QVERIFY(h->type(QStringLiteral("passwordField"), QStringLiteral("long-pass-1")));
        h->pressEnter();
        QTRY_COMPARE(h->banner(QStringLiteral("noticeBanner")), QStringLiteral("Check your inbox to verify."));
        QCOMPARE(h->textOf(QStringLiteral("formTitle")), QStringLiteral("Welcome back"));
        // The form returns to sign-in with the e-mail ready for the next attempt and the password
        // cleared.
        QCOMPARE(h->fieldText(QStringLiteral("passwordField")), QString());
        QCOMPARE(h->fieldText(QStringLiteral("emailField")), QStringLiteral("amy@acme.test"));
        QVERIFY(!f.controller->user());

        // Back in company mode, the earlier choices are still there; the banners are cleared.
        QVERIFY(h->click(QStringLiteral("modeSwitch")));
        QTRY_VERIFY(h->shown(QStringLiteral("companyNameField")));
        QCOMPARE(h->banner(QStringLiteral("noticeBanner")), QString());
        QCOMPARE(h->fieldText(QStringLiteral("companyNameField")), QStringLiteral("Acme Dental"));
        QCOMPARE(h->fieldText(QStringLiteral("fullNameField")), QStringLiteral("Amy Pond"));
        QCOMPARE(h->form()->property("package").toString(), QStringLiteral("Business"));
    }

    void packageRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The same 459 and 460 limits as in the form rules, measured here on the real picker in a
        // window of that width.
        QTest::newRow("459: two rows of two") << 459 << 2;
        QTest::newRow("460: one row of four") << 460 << 4;
        QTest::newRow("wide") << 1100 << 4;
    }
    void packageRows()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        showScreen(width);
        if (QTest::currentTestFailed())
            return;
        // The wide brand panel is made only for a wide window.
        if (width >= 900)
            QVERIFY(h->shown(QStringLiteral("brandPanelWide")));
        else
            QVERIFY(h->absent(QStringLiteral("brandPanelWide")));
        // Calls the form's own method, so this step needs no click on a control in the narrow
        // window.
        QMetaObject::invokeMethod(h->form(), "toggleMode");
        QTRY_VERIFY(h->shown(QStringLiteral("packagePicker")));
        QCOMPARE(h->find(QStringLiteral("packagePicker"))->property("columns").toInt(), columns);
        const QQuickItem* starter = h->item(QStringLiteral("packageCard_Starter"));
        const QQuickItem* enterprise = h->item(QStringLiteral("packageCard_Enterprise"));
        // Compares the first card with the last. In two columns Enterprise is in the second row
        // and has the larger y; in four columns both share a row, so the comparison must be false.
        QCOMPARE(enterprise->y() > starter->y(), columns == 2);
    }

    void helpLinksOpenInTheBrowser()
    {
        UrlSink catcher;
        // Links for these schemes now go to the catcher's "open" slot, so no browser starts during
        // the test.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(h->click(QStringLiteral("privacyLink")));
        QVERIFY(h->click(QStringLiteral("termsLink")));
        QVERIFY(h->click(QStringLiteral("helpLink")));
        // URL handlers apply to the whole process, so they are removed before the catcher goes out
        // of scope; later tests must not reach it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // The list is compared in the order of the clicks, so two swapped links would be noticed
        // as well.
        QCOMPARE(catcher.opened, (QList<QUrl>{AppConfig::privacyUrl(), AppConfig::termsUrl(), AppConfig::supportUrl()}));
        QCOMPARE(h->textOf(QStringLiteral("footer")), QStringLiteral("Quorvex ") + AppConfig::appVersion());
    }

    void themeButton()
    {
        showScreen();
        if (QTest::currentTestFailed())
            return;
        // The starting theme is read and not assumed, so the test works from either one.
        const bool dark = f.controller->isDarkMode();
        QCOMPARE(h->find(QStringLiteral("themeButton"))->property("dark").toBool(), dark);
        QVERIFY(h->click(QStringLiteral("themeButton")));
        QTRY_COMPARE(f.controller->isDarkMode(), !dark);
    }

    void rootShowsTheScreenWhileSignedOut()
    {
        f.service->on("POST", kLoginPath, Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r1"))));
        QCoro::waitFor(f.controller->initialize());
        // The harness shows only the sign-in screen, so this test builds its own engine and window
        // around QuorvexApp. The engine is declared before the window and therefore outlives it.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Quorvex\n"
                          "Window { id: w; width: 1100; height: 1000; visible: true; required property QuorvexController controller\n"
                          "  QuorvexApp { anchors.fill: parent; controller: w.controller } }",
                          QUrl(QStringLiteral("qrc:/tests/RootHarness.qml")));
        // The controller is a required property, so it must be passed at creation; setting it
        // afterwards would be too late and create nothing. A null result is reported with the
        // component's error text.
        std::unique_ptr<QObject> window(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(f.controller)}}));
        QVERIFY2(window, qPrintable(component.errorString()));
        auto* quick = qobject_cast<QQuickWindow*>(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(quick));
        QQuickItem* root = quick->contentItem();
        QTRY_VERIFY(AuthScreenHarness::findItem(root, QStringLiteral("authFormCard")));
        QQuickItem* email = AuthScreenHarness::findItem(root, QStringLiteral("emailFieldInput"));
        QQuickItem* password = AuthScreenHarness::findItem(root, QStringLiteral("passwordFieldInput"));
        QVERIFY(email && password);
        // The e-mail is set as a property, while the password and Enter go through the window as
        // real keys. For that the password field needs the focus first.
        email->setProperty("text", QStringLiteral("agent@sample.test"));
        password->forceActiveFocus();
        QTest::keyClick(quick, 'x');
        QTest::keyClick(quick, Qt::Key_Return);
        QTRY_VERIFY(f.controller->user().has_value());
        QQuickItem* app = AuthScreenHarness::findItem(root, QStringLiteral("quorvexApp"));
        QVERIFY(app);
        // The root follows the controller: once a user is set, it leaves the sign-in screen for
        // the workspace phase, which may take a few turns of the event loop.
        QTRY_COMPARE(app->property("phase").toString(), QStringLiteral("workspace"));
        // Closed before it goes, as the program's window is: the root's lifecycle forwarder
        // reacts to visibility changes, which a destroyed window would send too late.
        quick->hide();
        // Destroys the window here, while the engine and the controller it refers to still exist.
        window.reset();
    }

    void qrLinkAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirm") << true;
        QTest::newRow("cancel") << false;
    }
    void qrLinkAsksFirst()
    {
        QFETCH(bool, confirm);
        f.service->on("POST", kQrPath, Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r1"))));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        // The link arrives while the screen is already open; qrLinkBeforeTheScreen() covers the
        // other order.
        openLink(validQrLink());
        QTRY_VERIFY(h->dialogOpen(QStringLiteral("qrDialog")));
        QCOMPARE(h->textOf(QStringLiteral("qrDialogTitle")), QStringLiteral("Sign in with this code?"));
        // The code was taken at once: another notification opens nothing new.
        QVERIFY(!f.controller->pendingQr());
        // Both rows share the steps up to this click. The cancel row then shows that opening the
        // link alone sends nothing, so the confirmation is what triggers the request.
        QVERIFY(h->click(confirm ? QStringLiteral("qrConfirm") : QStringLiteral("qrCancel")));
        QTRY_VERIFY(!h->dialogOpen(QStringLiteral("qrDialog")));
        if (confirm) {
            QTRY_VERIFY(f.controller->user().has_value());
            const auto sent = f.service->requestsTo("POST", kQrPath);
            QCOMPARE(sent.size(), 1);
            // Only the token is sent. The host in the link is not part of the body.
            QCOMPARE(json::dump(bodyOf(sent[0])), QByteArray("{\"token\":\"abcdefghijklmnopqrstuvwx\"}"));
        } else {
            // Nothing was sent before a later round trip.
            QVERIFY(f.roundTrip());
            QCOMPARE(f.service->requests().size(), f.service->countOf("GET", QStringLiteral("/api/health")));
            QCOMPARE(h->banner(QStringLiteral("errorBanner")), QString());
            // Opening the link again asks again.
            openLink(validQrLink());
            // A cancelled code is not remembered as used, so the same link brings the question
            // back.
            QTRY_VERIFY(h->dialogOpen(QStringLiteral("qrDialog")));
        }
    }

    void qrLinkBeforeTheScreen()
    {
        openLink(validQrLink());
        // With no screen to take it, the code waits in the controller. The new screen must ask
        // about it on opening and empty pendingQr(), or the question could come up again.
        QVERIFY(f.controller->pendingQr());
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(h->dialogOpen(QStringLiteral("qrDialog")));
        QVERIFY(!f.controller->pendingQr());
    }

    void refusedQrCodes_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong host") << validQrLink(QStringLiteral("pbx.other.test"))
                                    << "This code is for a different Quorvex server.";
        // This token has 19 characters, against 24 in the accepted link, while the host is
        // correct. The length is therefore the reason for the refusal.
        QTest::newRow("short code") << QStringLiteral("quorvex://qr?t=abcdefghijklmnopqrs&h=127.0.0.1")
                                    << "That is not a Quorvex sign-in code.";
        QTest::newRow("expired") << validQrLink() << "This code has expired. Create a new one.";
    }
    void refusedQrCodes()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        // The three rows get the same 410 answer, yet the first two expect other texts. Those come
        // from the link's host and token, and only the last row shows what the 410 itself leads
        // to.
        f.service->on("POST", kQrPath, Reply::text(410, QByteArray()));
        showScreen();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(h->type(QStringLiteral("emailField"), QStringLiteral("amy@clinic.test")));
        openLink(link);
        QTRY_VERIFY(h->dialogOpen(QStringLiteral("qrDialog")));
        // The dialog opens even for a code that will be refused; the reason appears in the banner
        // after confirming.
        QVERIFY(h->click(QStringLiteral("qrConfirm")));
        QTRY_COMPARE(h->banner(QStringLiteral("errorBanner")), expected);
        QVERIFY(!h->busy());
        // A refused code leaves the typed e-mail in place, so the user can go on with an ordinary
        // sign-in.
        QCOMPARE(h->fieldText(QStringLiteral("emailField")), QStringLiteral("amy@clinic.test"));
        QVERIFY(!f.controller->user());
    }
};

QUORVEX_TEST_MAIN(TestAuthScreen)
#include "tst_auth_screen.moc"
