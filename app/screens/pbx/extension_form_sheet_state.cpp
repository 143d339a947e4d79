/*
 * Turns an extension into editable text and back into a create, update or delete request. fill()
 * loads the edited extension or proposes values for a new one, problemText() judges what is typed,
 * and saveWrite() packs it into a draft that a returned function sends later. Whether m_existing
 * holds an extension decides the branch in nearly every method. The stored password stays in
 * m_existing, and togglePasswordShown() and copyPassword() go through afterCheck() before they
 * release it. An empty password field therefore means "the stored one" throughout, not "no
 * password".
 */
#include "screens/pbx/extension_form_sheet_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "widgets/ui_kit.h"

#include <QRandomGenerator>

#include <algorithm>

namespace quorvex {

ExtensionFormSheetState::ExtensionFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& ExtensionFormSheetState::recordingPolicies()
{
    // The first text of each pair is the value held in m_recordingPolicy and sent in the draft;
    // the second is only its label.
    static const PbxFormFields::ItemMap policies{
        {QStringLiteral("always"), QStringLiteral("Every call")},
        {QStringLiteral("on_demand"), QStringLiteral("Only when I press *1")},
        {QStringLiteral("never"), QStringLiteral("Never")},
    };
    return policies;
}

QVariantList ExtensionFormSheetState::recordingItems() const
{
    return PbxFormFields::_items(recordingPolicies(), m_recordingPolicy);
}

QString ExtensionFormSheetState::_randomPin()
{
    // bounded(900000) gives 0 to 899999, so the sum runs from 100000 to 999999: always six digits,
    // never a leading zero that the number would drop.
    return QString::number(100000 + QRandomGenerator::system()->bounded(900000));
}

void ExtensionFormSheetState::fill()
{
    if (m_existing) {
        const PbxExtension& e = *m_existing;
        // The tenant is set before the number is read, so the stored number is what stands,
        // whatever setting the tenant did to the field.
        if (!e.tenantId.isEmpty())
            setTenant(e.tenantId);
        m_number = e.extensionNumber;
        m_name = e.callerIdName;
        m_callerId = e.callerIdNumber;
        // The stored password stays out of the field until it is shown.
        m_password.clear();
        m_pin = e.voicemailPin;
        m_forwardTo = e.forwardTo;
        m_recordingPolicy = e.recordingPolicy;
        // Any status but "suspended" counts as active, and saving the form then writes "active".
        m_active = e.status != QLatin1String("suspended");
        m_appAndBrowser = e.webrtcEnabled;
        m_dnd = e.dndEnabled;
        return;
    }
    // A new extension starts with a free-standing proposal: the next number for the chosen tenant,
    // a strong password and a PIN. Without an admin area the number stays empty and problemFor()
    // asks for one.
    if (const AdminArea* area = admin())
        m_number = area->_nextExtensionNumber(tenant());
    m_password = AdminArea::generateStrongSipPassword();
    m_pin = _randomPin();
}

// The proposed number depends on the tenant, so choosing another one replaces the number in the
// field, even one typed by hand.
void ExtensionFormSheetState::tenantChosen()
{
    if (const AdminArea* area = admin())
        m_number = area->_nextExtensionNumber(tenant());
}

QString ExtensionFormSheetState::editedTenant() const
{
    return m_existing ? m_existing->tenantId : QString();
}

QString ExtensionFormSheetState::title() const
{
    return m_existing ? m_existing->callerIdName : QStringLiteral("New extension");
}

QString ExtensionFormSheetState::subtitle() const
{
    return m_existing ? QStringLiteral("Extension ") + m_existing->extensionNumber
                      : QStringLiteral("For a person or a desk phone");
}

QString ExtensionFormSheetState::passwordHelp() const
{
    // The hint appears when an extension is edited but its password did not come with it. A blank
    // field then equals the empty stored value, so saveWrite() leaves the password out of the
    // draft.
    return m_existing && m_existing->sipPassword.isEmpty() ? QStringLiteral("Leave blank to keep the current password")
                                                           : QString();
}

QString ExtensionFormSheetState::pinHelp() const
{
    return m_existing && m_existing->voicemailPin.isEmpty() ? QStringLiteral("Leave blank to keep the current PIN")
                                                            : QString();
}

QString ExtensionFormSheetState::deleteWhat() const
{
    return m_existing ? QStringLiteral("extension ") + m_existing->extensionNumber : QString();
}

// Returns the first problem found, in the order number, name, password, together with the name of
// the field it belongs to. An empty `stored` means creating; a present but empty text means
// editing an extension whose password is not known here.
FormProblem ExtensionFormSheetState::problemFor(const QString& number, const QString& name, const QString& password,
                                                const std::optional<QString>& stored)
{
    const QString digits = number.trimmed();
    if (digits.isEmpty())
        return {QStringLiteral("Enter an extension number."), QStringLiteral("extensionNumber")};
    // A new number is dialled, and becomes the caller ID: digits only. An edit sends none.
    const bool allDigits = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!stored && !allDigits)
        return {QStringLiteral("Extension numbers are digits only."), QStringLiteral("extensionNumber")};
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Enter a name."), QStringLiteral("ext_name")};
    const QString typed = password.trimmed();
    // An unchanged or emptied password keeps the stored one and is not checked.
    const bool checked = !stored || (typed != *stored && !typed.isEmpty());
    if (checked && typed.size() < 10)
        return {QStringLiteral("The password needs at least 10 characters."), QStringLiteral("ext_password")};
    return {};
}

FormProblem ExtensionFormSheetState::problemText() const
{
    // The optional is set for every edit, even when the stored password is empty, because
    // problemFor() tells an edit from a creation by its presence.
    std::optional<QString> stored;
    if (m_existing)
        stored = m_existing->sipPassword;
    return problemFor(m_number, m_name, m_password, stored);
}

PbxFormState::Write ExtensionFormSheetState::saveWrite() const
{
    PbxExtensionDraft draft;
    draft.callerIdName = m_name.trimmed();
    draft.callerIdNumber = m_callerId.trimmed();
    draft.forwardTo = m_forwardTo.trimmed();
    draft.recordingPolicy = m_recordingPolicy;
    const QString password = m_password.trimmed();
    const QString pin = m_pin.trimmed();
    // An edit sends neither the number nor a tenant in the draft; the copied extension says which
    // one to update.
    if (m_existing) {
        const PbxExtension extension = *m_existing;
        // What equals the stored value is not sent again; a blank field keeps it too.
        if (password != extension.sipPassword)
            draft.sipPassword = password;
        if (pin != extension.voicemailPin)
            draft.voicemailPin = pin;
        draft.status = m_active ? QStringLiteral("active") : QStringLiteral("suspended");
        draft.webrtcEnabled = m_appAndBrowser;
        draft.dndEnabled = m_dnd;
        // Extension and draft are captured by value, so typing after this point does not change
        // what is sent.
        return [area = admin(), extension, draft] { return area->updateExtension(extension, draft); };
    }
    draft.tenantId = tenant();
    draft.extensionNumber = m_number.trimmed();
    draft.sipPassword = password;
    draft.voicemailPin = pin;
    return [area = admin(), draft] { return area->createExtension(draft); };
}

PbxFormState::Write ExtensionFormSheetState::deleteWrite() const
{
    if (!m_existing)
        return {};
    return [area = admin(), id = m_existing->id] { return area->deleteExtension(id); };
}

QString ExtensionFormSheetState::checkReason(const QString& what) const
{
    return QStringLiteral("Authenticate to ") + what + QStringLiteral(" the SIP password of Ext ") + m_number.trimmed();
}

void ExtensionFormSheetState::afterCheck(const QString& reason, std::function<void()> then)
{
    // A failed check does nothing further: `then` is dropped and the field and clipboard stay as
    // they were. Viewing and copying share m_check, whose busy state is what `checking` reports.
    m_check.run([reason](QuorvexController& c) { return c.verifySensitiveAction(reason); },
                [then = std::move(then)](bool passed) {
                    if (passed)
                        then();
                });
}

QString ExtensionFormSheetState::storedPassword() const
{
    return m_existing ? m_existing->sipPassword : QString();
}

bool ExtensionFormSheetState::passwordKeptBack() const
{
    // True only while the field is empty and a stored password exists; typing a new one ends it,
    // as does showing the stored one.
    return !m_passwordShown && m_password.isEmpty() && !storedPassword().isEmpty();
}

void ExtensionFormSheetState::togglePasswordShown()
{
    if (m_passwordShown) {
        // Hiding changes only the flag. The text remains in m_password, and if it is still the
        // stored password, saveWrite() finds it equal and does not send it.
        setField(m_passwordShown, false);
        return;
    }
    afterCheck(checkReason(QStringLiteral("view")), [this] {
        // An empty field stands for the stored password: it shows now.
        if (m_password.isEmpty())
            m_password = storedPassword();
        m_passwordShown = true;
    });
}

void ExtensionFormSheetState::copyPassword()
{
    // An empty field keeps the stored password, and copies it.
    const auto copy = [this] {
        if (UiKit::copyText(m_password.isEmpty() ? storedPassword() : m_password))
            Q_EMIT passwordCopied();
    };
    // With nothing to copy, it returns before asking the user to authenticate.
    if (m_password.isEmpty() && storedPassword().isEmpty())
        return;
    // Shown, it has passed the check already, or it is a new one of this sheet.
    if (m_passwordShown) {
        copy();
        return;
    }
    afterCheck(checkReason(QStringLiteral("copy")), copy);
}

void ExtensionFormSheetState::makeNewPassword()
{
    // Only the field changes; the stored password stays in force until the form is saved. Both
    // members are set before the single signal, so a listener sees the new text already marked as
    // shown.
    m_password = AdminArea::generateStrongSipPassword();
    m_passwordShown = true;
    Q_EMIT changed();
}

} // namespace quorvex
