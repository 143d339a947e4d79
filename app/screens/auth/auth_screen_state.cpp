/*
 * Turns the sign-in screen's actions into controller calls, and their answers into the error and
 * notice texts the screen shows. start() hooks the controller's change signal to the check for a
 * linked QR code. submit() validates first, then hands sign-in or sign-up to one action that
 * biometric and QR sign-in share; the password reset has its own, so its answer can be dropped
 * without touching a sign-in. Signals cover what a text cannot, such as emptying a field or asking
 * for confirmation.
 */
#include "screens/auth/auth_screen_state.h"

#include "config/app_config.h"
#include "controller/api_service.h"
#include "screens/auth/auth_form.h"
#include "screens/auth/qr_scan_gate.h"

#include <QDesktopServices>
#include <QTimer>

namespace quorvex {

namespace {

// Keeps "no value" apart from an empty text: an invalid or null variant gives nothing, while an
// empty string still counts as a value.
std::optional<QString> textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

AuthScreenState::AuthScreenState(QObject* parent)
    : ScreenState(parent)
    , m_package(AuthForm::defaultPackage())
    , m_country(AuthForm::defaultCountry())
{
}

AuthScreenState::~AuthScreenState()
{
    // QObject's own destructor would cut the connection too, but only after the members
    // checkLinkedQr() works on are gone.
    QObject::disconnect(m_listener);
}

void AuthScreenState::controllerReplaced()
{
    // The connection belongs to the previous controller; start() makes the next one. The signal
    // goes out because several properties are read straight from the controller.
    QObject::disconnect(m_listener);
    Q_EMIT changed();
}

bool AuthScreenState::rememberLogin() const
{
    // Read from the controller once, the first time it is needed.
    if (!m_rememberLogin && controller())
        m_rememberLogin = controller()->keepSignedIn();
    // Without a controller the answer is true but is not stored, so a controller that arrives
    // later is still asked.
    return m_rememberLogin.value_or(true);
}

void AuthScreenState::setRememberLogin(bool on)
{
    // An unset choice equals neither true nor false, so the first call stores the value even if it
    // matches what is shown.
    if (m_rememberLogin == on)
        return;
    m_rememberLogin = on;
    Q_EMIT changed();
}

void AuthScreenState::setObscure(bool on)
{
    if (m_obscure == on)
        return;
    m_obscure = on;
    Q_EMIT changed();
}

void AuthScreenState::setPackage(const QString& id)
{
    if (m_package == id)
        return;
    m_package = id;
    Q_EMIT changed();
}

void AuthScreenState::setCountry(const QString& code)
{
    if (m_country == code)
        return;
    m_country = code;
    Q_EMIT changed();
}

bool AuthScreenState::biometricHasFace() const
{
    return controller() && controller()->biometricAuth().hasFace();
}

QString AuthScreenState::biometricLabel() const
{
    return controller() ? controller()->biometricAuth().friendlyLabel() : QString();
}

bool AuthScreenState::qrScanOffered() const { return QrScanGate::scanOffered(); }

void AuthScreenState::start()
{
    m_notice.clear();
    m_error.clear();
    if (controller()) {
        m_error = textOf(controller()->takeSessionNotice()).value_or(QString());
        // Cut first, so that a repeated start() does not leave two connections and run the check
        // twice for one change.
        QObject::disconnect(m_listener);
        m_listener = connect(controller(), &QuorvexController::changed, this, &AuthScreenState::checkLinkedQr);
    }
    Q_EMIT changed();
    // A code that arrived before the screen existed.
    QTimer::singleShot(0, this, &AuthScreenState::checkLinkedQr);
}

void AuthScreenState::submit(const QString& email, const QString& password, const QString& code,
                             const QString& companyName, const QString& fullName)
{
    if (busy() || !controller())
        return;
    // Only the fields shown are checked. The code round of a biometric sign-in needs the
    // code alone: its e-mail and password are the saved ones, never typed here.
    const bool savedLogin = !m_creatingCompany && controller()->pending2faOnSavedLogin() && password.isEmpty();
    // All four texts are set anew on each submit, so a field that is no longer shown loses its old
    // error. In the code round of a saved login, an empty e-mail and password therefore pass while
    // the code is still checked.
    m_companyNameError = m_creatingCompany ? AuthForm::validateCompanyName(companyName) : QString();
    m_emailError = savedLogin ? QString() : AuthForm::validateEmail(email);
    m_passwordError = savedLogin ? QString() : AuthForm::validatePassword(password, m_creatingCompany);
    m_codeError = !m_creatingCompany && controller()->pending2fa() ? AuthForm::validateCode(code) : QString();
    // Sent before the early return, so the field errors show even though no request starts.
    Q_EMIT changed();
    if (!m_companyNameError.isEmpty() || !m_emailError.isEmpty() || !m_passwordError.isEmpty() || !m_codeError.isEmpty())
        return;
    // Reached only when the fields pass; a failed check leaves the previous error and notice in
    // place.
    m_error.clear();
    m_notice.clear();
    if (m_creatingCompany)
        startSignUp(email, password, companyName, fullName);
    else
        startSignIn(email, password, code);
}

void AuthScreenState::startSignIn(const QString& email, const QString& password, const QString& code)
{
    // The code goes along only while the service waits for one.
    std::optional<QString> totp;
    if (controller()->pending2fa())
        totp = code;
    const bool keep = rememberLogin();
    // The values are captured by copy, because references to the arguments would dangle if the
    // work outlasts this call.
    m_signIn.run([email, password, keep, totp](QuorvexController& c) { return c.login(email, password, keep, totp); },
                 [this](const std::optional<QString>& error) { afterSignIn(error); });
}

void AuthScreenState::afterSignIn(const std::optional<QString>& error)
{
    m_error = error.value_or(QString());
    // No error with a second step pending means the sign-in is only half done: the notice asks for
    // the code, and the next submit sends it along.
    if (!error && controller() && controller()->pending2fa())
        m_notice = QStringLiteral("Two-factor authentication is enabled. Enter the 6-digit code from your authenticator app.");
}

void AuthScreenState::startSignUp(const QString& email, const QString& password, const QString& companyName,
                              const QString& fullName)
{
    // Resolved to a whole package first, so the extension count and the id sent always belong
    // together, even when m_package holds an unknown id.
    const SignupPackage package = AuthForm::packageById(m_package);
    const QString admin = AuthForm::adminName(fullName, companyName);
    const QString country = m_country;
    m_signIn.run(
        [admin, companyName, country, email, package, password](QuorvexController& c) {
            return c.registerCompanyWithPlan(admin, companyName, country, email, package.maxExtensions, password, package.id);
        },
        [this](const SignUpResult& result) {
            m_error = result.error.value_or(QString());
            // An error or a completed sign-in ends here. What remains is an account created
            // without being signed in, which returns the form to sign-in mode.
            if (result.error || result.signedIn)
                return;
            // Created, but the first sign-in waits for the e-mail confirmation.
            m_notice = result.message.value_or(QString());
            m_creatingCompany = false;
            Q_EMIT passwordCleared();
        });
}

void AuthScreenState::signInWithBiometrics()
{
    m_error.clear();
    m_notice.clear();
    // If this leaves a second step pending, the code comes in through submit(), which then accepts
    // an empty password.
    m_signIn.run([](QuorvexController& c) { return c.loginWithBiometrics(); },
                 [this](const std::optional<QString>& error) { m_error = error.value_or(QString()); });
}

void AuthScreenState::cancelTwoStep()
{
    // The e-mail and password errors are left alone; only the code's own error goes, along with
    // the general error and notice.
    m_codeError.clear();
    Q_EMIT codeCleared();
    if (controller())
        controller()->clearPending2fa();
    m_error.clear();
    m_notice.clear();
    Q_EMIT changed();
}

void AuthScreenState::toggleMode()
{
    // A sign-up that succeeds without signing in sets the mode itself, so switching while one runs
    // is refused.
    if (busy())
        return;
    m_creatingCompany = !m_creatingCompany;
    m_error.clear();
    m_notice.clear();
    Q_EMIT changed();
}

QString AuthScreenState::openResetDialog(const QString& formEmail)
{
    // An answer to an earlier request must not show up in the newly opened dialog.
    m_reset.drop();
    m_resetError.clear();
    Q_EMIT changed();
    return formEmail.trimmed();
}

void AuthScreenState::sendResetLink(const QString& email)
{
    m_resetError.clear();
    m_reset.run([email](QuorvexController& c) { return c.requestPasswordReset(email); },
                [this](const std::optional<QString>& answer) {
                    // An answer with text is the failure to show, and the dialog stays open for
                    // another try. No text means the request was accepted.
                    if (answer) {
                        m_resetError = *answer;
                        return;
                    }
                    m_error.clear();
                    // Worded with "if", so the screen does not reveal whether the address has an
                    // account.
                    m_notice = QStringLiteral("If that email has a Quorvex account, a reset link is on its way.");
                    Q_EMIT resetDialogFinished();
                });
}

void AuthScreenState::resetDialogClosed()
{
    // The answer of a request still out has no dialog to show in.
    m_reset.drop();
    m_resetError.clear();
    Q_EMIT changed();
}

void AuthScreenState::checkLinkedQr()
{
    if (!controller())
        return;
    const std::optional<QString> code = textOf(controller()->takePendingQr());
    if (!code)
        return;
    // A second code that arrives before the user answers replaces the first, and confirmation is
    // requested again.
    m_qrCode = code;
    Q_EMIT qrConfirmationRequested();
}

void AuthScreenState::answerQrConfirmation(bool signIn)
{
    // The code is gone either way: a new link is needed to try again.
    std::optional<QString> code = std::exchange(m_qrCode, std::nullopt);
    // A repeated answer finds no code left and does nothing.
    if (!signIn || !code)
        return;
    const QString linked = *code;
    m_error.clear();
    m_signIn.run([linked](QuorvexController& c) { return c.loginWithQr(linked); },
                 [this](const std::optional<QString>& error) { m_error = error.value_or(QString()); });
}

void AuthScreenState::openLink(const QString& which)
{
    QUrl url;
    if (which == QLatin1String("privacy"))
        url = AppConfig::privacyUrl();
    else if (which == QLatin1String("terms"))
        url = AppConfig::termsUrl();
    else if (which == QLatin1String("support"))
        url = AppConfig::supportUrl();
    // An unknown name leaves the address empty, which is not valid, so nothing opens.
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace quorvex
