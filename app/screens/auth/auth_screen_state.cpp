#include "screens/auth/auth_screen_state.h"

#include "config/app_config.h"
#include "controller/api_service.h"
#include "screens/auth/auth_form.h"
#include "screens/auth/qr_scan_gate.h"

#include <QDesktopServices>
#include <QTimer>

namespace quorvex {

namespace {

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
    QObject::disconnect(m_listener);
}

void AuthScreenState::controllerReplaced()
{
    QObject::disconnect(m_listener);
    Q_EMIT changed();
}

bool AuthScreenState::rememberLogin() const
{
    // Read from the controller once, the first time it is needed.
    if (!m_rememberLogin && controller())
        m_rememberLogin = controller()->keepSignedIn();
    return m_rememberLogin.value_or(true);
}

void AuthScreenState::setRememberLogin(bool on)
{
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
        QObject::disconnect(m_listener);
        m_listener = connect(controller(), &QuorvexController::changed, this, &AuthScreenState::checkLinkedQr);
    }
    Q_EMIT changed();
    // A code that arrived before the screen existed.
    QTimer::singleShot(0, this, &AuthScreenState::checkLinkedQr);
}

void AuthScreenState::_setError(const std::optional<QString>& text)
{
    m_error = text.value_or(QString());
}

void AuthScreenState::_beginAction()
{
    m_busy = true;
    m_error.clear();
    m_notice.clear();
    Q_EMIT changed();
}

void AuthScreenState::submit(const QString& email, const QString& password, const QString& code,
                             const QString& companyName, const QString& fullName)
{
    if (m_busy || !controller())
        return;
    // Only the fields shown are checked. The code round of a biometric sign-in needs the
    // code alone: its e-mail and password are the saved ones, never typed here.
    const bool savedLogin = !m_creatingCompany && controller()->pending2faOnSavedLogin() && password.isEmpty();
    m_companyNameError = m_creatingCompany ? AuthForm::validateCompanyName(companyName) : QString();
    m_emailError = savedLogin ? QString() : AuthForm::validateEmail(email);
    m_passwordError = savedLogin ? QString() : AuthForm::validatePassword(password, m_creatingCompany);
    m_codeError = !m_creatingCompany && controller()->pending2fa() ? AuthForm::validateCode(code) : QString();
    Q_EMIT changed();
    if (!m_companyNameError.isEmpty() || !m_emailError.isEmpty() || !m_passwordError.isEmpty() || !m_codeError.isEmpty())
        return;
    submitAsync(email, password, code, companyName, fullName);
}

QCoro::Task<void> AuthScreenState::submitAsync(QString email, QString password, QString code, QString companyName,
                                               QString fullName)
{
    if (m_busy || !controller())
        co_return;
    _beginAction();
    if (m_creatingCompany) {
        QCoro::Task<void> task = _signUp(email, password, companyName, fullName);
        co_await task;
    } else {
        QCoro::Task<void> task = _signIn(email, password, code);
        co_await task;
    }
}

QCoro::Task<void> AuthScreenState::_signIn(QString email, QString password, QString code)
{
    QPointer<AuthScreenState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    // The code goes along only while the service waits for one.
    std::optional<QString> totp;
    if (controller->pending2fa())
        totp = code;
    const bool keep = rememberLogin();
    const std::optional<QString> answer = co_await controller->login(email, password, keep, totp);
    if (!self)
        co_return;
    m_busy = false;
    _setError(answer);
    if (!answer && controller && controller->pending2fa())
        m_notice = QStringLiteral("Two-factor authentication is enabled. Enter the 6-digit code from your authenticator app.");
    Q_EMIT changed();
}

QCoro::Task<void> AuthScreenState::_signUp(QString email, QString password, QString companyName, QString fullName)
{
    QPointer<AuthScreenState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const SignupPackage package = AuthForm::packageById(m_package);
    const QString admin = AuthForm::adminName(fullName, companyName);
    const QString country = m_country;
    const SignUpResult result = co_await controller->registerCompanyWithPlan(
        admin, companyName, country, email, package.maxExtensions, password, package.id);
    if (!self)
        co_return;
    m_busy = false;
    _setError(result.error);
    bool clearPassword = false;
    if (!result.error && !result.signedIn) {
        // Created, but the first sign-in waits for the e-mail confirmation.
        m_notice = result.message.value_or(QString());
        m_creatingCompany = false;
        clearPassword = true;
    }
    Q_EMIT changed();
    if (clearPassword)
        Q_EMIT passwordCleared();
}

void AuthScreenState::signInWithBiometrics()
{
    if (m_busy || !controller())
        return;
    _biometric();
}

QCoro::Task<void> AuthScreenState::_biometric()
{
    QPointer<AuthScreenState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    _beginAction();
    const std::optional<QString> answer = co_await controller->loginWithBiometrics();
    if (!self)
        co_return;
    m_busy = false;
    _setError(answer);
    Q_EMIT changed();
}

void AuthScreenState::cancelTwoStep()
{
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
    if (m_busy)
        return;
    m_creatingCompany = !m_creatingCompany;
    m_error.clear();
    m_notice.clear();
    Q_EMIT changed();
}

QString AuthScreenState::openResetDialog(const QString& formEmail)
{
    ++m_resetDialog;
    m_resetSending = false;
    m_resetError.clear();
    Q_EMIT changed();
    return formEmail.trimmed();
}

void AuthScreenState::sendResetLink(const QString& email)
{
    if (m_resetSending || !controller())
        return;
    _reset(email, m_resetDialog);
}

QCoro::Task<void> AuthScreenState::_reset(QString email, quint64 dialog)
{
    QPointer<AuthScreenState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    m_resetSending = true;
    m_resetError.clear();
    Q_EMIT changed();
    const std::optional<QString> answer = co_await controller->requestPasswordReset(email);
    // The dialog was closed meanwhile, or the screen is gone.
    if (!self || dialog != m_resetDialog)
        co_return;
    m_resetSending = false;
    if (answer) {
        m_resetError = *answer;
        Q_EMIT changed();
        co_return;
    }
    ++m_resetDialog;
    m_error.clear();
    m_notice = QStringLiteral("If that email has a Quorvex account, a reset link is on its way.");
    Q_EMIT changed();
    Q_EMIT resetDialogFinished();
}

void AuthScreenState::resetDialogClosed()
{
    ++m_resetDialog;
    m_resetSending = false;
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
    m_qrCode = code;
    Q_EMIT qrConfirmationRequested();
}

void AuthScreenState::answerQrConfirmation(bool signIn)
{
    // The code is gone either way: a new link is needed to try again.
    std::optional<QString> code = std::exchange(m_qrCode, std::nullopt);
    if (!signIn || !code || !controller())
        return;
    _qrSignIn(*code);
}

QCoro::Task<void> AuthScreenState::_qrSignIn(QString code)
{
    QPointer<AuthScreenState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    const std::optional<QString> answer = co_await controller->loginWithQr(code);
    if (!self)
        co_return;
    m_busy = false;
    _setError(answer);
    Q_EMIT changed();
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
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace quorvex
