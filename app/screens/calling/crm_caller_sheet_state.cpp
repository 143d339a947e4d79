/*
 * Holds the form and the look-up result of the CRM caller sheet. load() fetches the profile for
 * the number and fills contact fields that are still empty; saveNote() sends the form and, on
 * success, calls load() again so that the new note shows. The two share m_reloadingAfterSave,
 * which keeps the sheet saving across both steps and tells the look-up to report the save. The
 * number has to be set before either is run.
 */
#include "screens/calling/crm_caller_sheet_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"

namespace quorvex {

CrmCallerSheetState::CrmCallerSheetState(QObject* parent)
    : ScreenState(parent)
{
}

// Shared by the setters: an unchanged value returns early, so a bound field that writes back the
// text it was just given causes no further notification.
void CrmCallerSheetState::setField(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void CrmCallerSheetState::setNumber(const QString& number) { setField(m_number, number); }
void CrmCallerSheetState::setCallUuid(const QString& id) { setField(m_callUuid, id); }
void CrmCallerSheetState::setContactName(const QString& text) { setField(m_contactName, text); }
void CrmCallerSheetState::setCompany(const QString& text) { setField(m_company, text); }
void CrmCallerSheetState::setEmail(const QString& text) { setField(m_email, text); }
void CrmCallerSheetState::setAddress(const QString& text) { setField(m_address, text); }
void CrmCallerSheetState::setNote(const QString& text) { setField(m_note, text); }

void CrmCallerSheetState::setDisposition(const QString& disposition)
{
    // A value outside the fixed list is ignored and the previous disposition stays, so a draft
    // carries one of the listed tags.
    if (!dispositions().contains(disposition))
        return;
    setField(m_disposition, disposition);
}

QStringList CrmCallerSheetState::dispositions()
{
    return {QStringLiteral("Follow-Up"), QStringLiteral("VIP Support"), QStringLiteral("Sales Lead"),
            QStringLiteral("Billing Inquiry"), QStringLiteral("Resolved")};
}

QString CrmCallerSheetState::title() const
{
    // The profile's name is used only when it has one; before the look-up, or with a nameless
    // profile, the number stands in.
    if (m_profile && !m_profile->contactName.isEmpty())
        return m_profile->contactName;
    return m_number;
}

QString CrmCallerSheetState::subtitle() const
{
    if (m_profile && !m_profile->company.isEmpty())
        return QStringLiteral("%1 • %2").arg(m_number, m_profile->company);
    return QStringLiteral("Number: ") + m_number;
}

QStringList CrmCallerSheetState::counters() const
{
    if (!m_profile)
        return {};
    // The note count is the profile's full count, not the number shown: with 8 notes this says "8
    // Notes" while shownNotes() returns 5.
    return {QStringLiteral("%1 Total Calls").arg(m_profile->totalCalls),
            QStringLiteral("%1 Answered").arg(m_profile->answeredCalls),
            QStringLiteral("%1 Missed").arg(m_profile->missedCalls),
            QStringLiteral("%1 Notes").arg(m_profile->notes.size())};
}

QList<CrmCallerNote> CrmCallerSheetState::shownNotes() const
{
    // mid() stops at the end of the list, so a profile with fewer than five notes returns them
    // all.
    return m_profile ? m_profile->notes.mid(0, 5) : QList<CrmCallerNote>();
}

void CrmCallerSheetState::load()
{
    const QString number = m_number;
    m_load.run([number](QuorvexController& c) { return c.lookupCrmCaller(number); },
               [this](const std::optional<CrmCallerProfile>& profile) {
                   // Replaced even when the look-up found nothing, so an earlier profile does not
                   // linger. m_loaded ends the initial loading state in either case.
                   m_profile = profile;
                   m_loaded = true;
                   // Fill only what is still empty: text the user typed meanwhile stays.
                   if (profile) {
                       const auto fill = [](QString& field, const QString& value) {
                           if (field.isEmpty() && !value.isEmpty())
                               field = value;
                       };
                       // A profile name equal to the number is only the number again, so the name
                       // field stays empty for the user to fill.
                       if (profile->contactName != m_number)
                           fill(m_contactName, profile->contactName);
                       fill(m_company, profile->company);
                       fill(m_email, profile->email);
                       fill(m_address, profile->address);
                   }
                   // Reads the flag and clears it in one step, so the success message appears
                   // once, for the look-up that follows a save, and saving() can fall back to
                   // false.
                   if (std::exchange(m_reloadingAfterSave, false)) {
                       m_message = QStringLiteral("Saved to Cloud CRM & synced.");
                       m_messageGood = true;
                   }
               });
}

void CrmCallerSheetState::saveNote()
{
    // Whitespace counts as blank. One filled contact field is enough to save, so contact details
    // can be filed without a note.
    const bool blank = m_note.trimmed().isEmpty() && m_contactName.trimmed().isEmpty() && m_company.trimmed().isEmpty()
        && m_email.trimmed().isEmpty() && m_address.trimmed().isEmpty();
    if (saving() || blank)
        return;
    CrmNoteDraft draft;
    draft.number = m_number;
    // The draft's call id stays unset when the sheet was opened without a call.
    if (!m_callUuid.isEmpty())
        draft.callId = m_callUuid;
    draft.contactName = m_contactName;
    draft.company = m_company;
    draft.email = m_email;
    draft.address = m_address;
    draft.dispositionTag = m_disposition;
    draft.note = m_note;
    m_message.clear();
    // The draft is captured by value, so edits made while the save runs do not alter what is sent.
    m_save.run([area = billing(), draft] { return area->saveCrmNote(draft); },
               [this](const std::optional<QString>& error) {
                   // The returned optional holds an error text, so an empty one means success. On
                   // failure the note is kept for another try.
                   if (error) {
                       m_message = *error;
                       m_messageGood = false;
                       return;
                   }
                   // Saving until the profile and its notes have reloaded.
                   m_note.clear();
                   // Set before load() so that saving() has no gap between the end of the save and
                   // the end of the reload; in a gap a second save could start.
                   m_reloadingAfterSave = true;
                   load();
               });
}

} // namespace quorvex
