/*
 * Shows the SIP sign-in details of one extension and lets the user reveal, copy or reset its
 * password. setExtension() loads the record and starts with the password hidden; m_password is
 * kept apart from m_extension because a reset replaces it. Revealing, copying and resetting a
 * password first go through the controller's verifySensitiveAction(), and their effect follows
 * only when that check passes.
 */
#include "screens/pbx/extension_credentials_sheet_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "widgets/ui_kit.h"

#include <optional>

namespace quorvex {

ExtensionCredentialsSheetState::ExtensionCredentialsSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void ExtensionCredentialsSheetState::setExtension(const PbxExtension& extension)
{
    // Setting an equal record again changes nothing, so a revealed password, a freshly reset one
    // and the result message survive it. A different record clears all of that, so one extension's
    // password is not left showing under another.
    if (m_extension == extension)
        return;
    m_extension = extension;
    m_password = extension.sipPassword;
    m_passwordShown = false;
    m_result.clear();
    Q_EMIT changed();
}

QString ExtensionCredentialsSheetState::subtitle() const
{
    return m_extension.callerIdName + QStringLiteral(" \u00B7 Extension ") + m_extension.extensionNumber;
}

QString ExtensionCredentialsSheetState::passwordText() const
{
    if (m_password.isEmpty())
        return emptyValueText();
    // The mask is 12 bullets whatever the password's length, so it does not give the length away.
    return m_passwordShown ? m_password : QString(12, QChar(0x2022));
}

QString ExtensionCredentialsSheetState::_signInText(const PbxExtension& extension, const QString& password)
{
    QStringList lines{QStringLiteral("Username: ") + extension.extensionNumber,
                      QStringLiteral("Server: ") + extension.domain};
    // With no password the line is left out, and the text holds just the username and server.
    if (!password.isEmpty())
        lines.append(QStringLiteral("Password: ") + password);
    return lines.join(QLatin1Char('\n'));
}

void ExtensionCredentialsSheetState::afterCheck(const QString& what, std::function<void()> then)
{
    // The verb completes the prompt: "view" for extension 101 gives "Authenticate to view the SIP
    // password of Ext 101".
    const QString reason = QStringLiteral("Authenticate to ") + what + QStringLiteral(" the SIP password of Ext ")
        + m_extension.extensionNumber;
    // The reason is captured by value because the task may still need it after this method has
    // returned. A check that does not pass drops the action without a message.
    m_check.run([reason](QuorvexController& c) { return c.verifySensitiveAction(reason); },
                [then = std::move(then)](bool passed) {
                    if (passed)
                        then();
                });
}

void ExtensionCredentialsSheetState::togglePasswordShown()
{
    // Hiding needs no check; only revealing does.
    if (m_passwordShown) {
        m_passwordShown = false;
        Q_EMIT changed();
        return;
    }
    if (m_password.isEmpty())
        return;
    afterCheck(QStringLiteral("view"), [this] { m_passwordShown = true; });
}

void ExtensionCredentialsSheetState::copyPassword()
{
    if (m_password.isEmpty())
        return;
    afterCheck(QStringLiteral("copy"), [this] {
        if (UiKit::copyText(m_password))
            Q_EMIT copied(QStringLiteral("password"));
    });
}

void ExtensionCredentialsSheetState::copyAll()
{
    const auto copy = [this] {
        if (UiKit::copyText(_signInText(m_extension, m_password)))
            Q_EMIT copied(QStringLiteral("all"));
    };
    // Without a password the text holds nothing secret, so it is copied without a check.
    if (m_password.isEmpty()) {
        copy();
        return;
    }
    afterCheck(QStringLiteral("copy"), copy);
}

void ExtensionCredentialsSheetState::resetPassword()
{
    using Reset = AdminArea::PasswordReset;
    // A local copy, so that the prompt and the reset concern the same extension even if
    // m_extension changes during the wait.
    const PbxExtension extension = m_extension;
    const QString reason =
        QStringLiteral("Authenticate to reset the SIP password of Ext ") + extension.extensionNumber;
    // Clears the message of an earlier reset before the new one starts.
    m_result.clear();
    m_reset.run(
        [extension, reason](QuorvexController& c) -> QCoro::Task<std::optional<Reset>> {
            const bool passed = co_await c.verifySensitiveAction(reason);
            // An empty optional means the check did not pass, which keeps it apart from a reset
            // that ran and failed.
            if (!passed)
                co_return std::nullopt;
            Reset reset = co_await c.admin()->resetExtensionPassword(extension);
            co_return reset;
        },
        [this](const std::optional<Reset>& reset) {
            if (!reset)
                return;
            m_result = reset->message;
            // A failed reset shows its message but keeps the old password. A successful one shows
            // the new password at once, since the user has just passed the check.
            if (reset->ok) {
                m_password = reset->password;
                m_passwordShown = true;
            }
        });
}

} // namespace quorvex
