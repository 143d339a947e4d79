/*
 * Backs the form that adds, edits or deletes a conference room. The fields are held as typed text:
 * fill() loads them, problemText() names the first one that cannot be accepted, and saveWrite()
 * trims and converts them into a draft. Whether m_existing holds a room decides the labels, the
 * choice between create and update, and whether there is a delete at all. Writes are returned as
 * callables that carry their own copies of the data, so building one sends nothing.
 */
#include "screens/pbx/conference_form_sheet_state.h"

#include "config/app_config.h"
#include "controller/admin_area.h"
#include "screens/pbx/quick_sheet_numbers.h"

namespace quorvex {

ConferenceFormSheetState::ConferenceFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& ConferenceFormSheetState::statuses()
{
    // Built on the first call and kept for the life of the program, which is what makes returning
    // a reference sound.
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("active"), QStringLiteral("Active")},
        {QStringLiteral("inactive"), QStringLiteral("Inactive")},
    };
    return items;
}

QVariantList ConferenceFormSheetState::statusItems() const
{
    // The property is declared CONSTANT, so this list must not come to depend on m_status.
    return PbxFormFields::_items(statuses(), QString());
}

void ConferenceFormSheetState::fill()
{
    // A new room takes only its PINs from here; name, number, size, recording and status keep
    // their member initialisers.
    if (!m_existing) {
        // Built-in PINs are settings of the application, not constants of the sheet.
        m_memberPin = AppConfig::defaultConferenceMemberPin();
        m_moderatorPin = AppConfig::defaultConferenceModeratorPin();
        return;
    }
    const PbxConference& room = *m_existing;
    m_name = room.name;
    // Written straight to the member, because setRoomNumber() ignores text while a room is being
    // edited.
    m_roomNumber = room.roomNumber;
    // An empty member PIN stays empty; a room without a moderator PIN gets the default.
    m_memberPin = room.memberPin;
    m_moderatorPin = room.moderatorPin.isEmpty() ? AppConfig::defaultConferenceModeratorPin() : room.moderatorPin;
    m_maxMembers = QString::number(room.maxMembers);
    m_recordAudio = room.recordConference;
    // Only the exact text "inactive" counts as inactive. Any other stored status shows as
    // "active", and the next save writes "active" back.
    m_status = room.status == QLatin1String("inactive") ? QStringLiteral("inactive") : QStringLiteral("active");
}

QString ConferenceFormSheetState::title() const
{
    return m_existing ? QStringLiteral("Edit Conference ") + m_existing->roomNumber
                      : QStringLiteral("+ Add Conference Room");
}

QString ConferenceFormSheetState::buttonLabel() const
{
    return m_existing ? QStringLiteral("Update Conference") : addLabel();
}

FormProblem ConferenceFormSheetState::problemText() const
{
    if (m_name.trimmed().isEmpty())
        return {QStringLiteral("Enter a room name."), QStringLiteral("conferenceName")};
    if (m_roomNumber.trimmed().isEmpty())
        return {QStringLiteral("Enter a room extension."), QStringLiteral("conferenceNumber")};
    // Tests whether a number came back, not its value, so a limit of 0 is accepted.
    if (!QuickSheetNumbers::wholeOr(m_maxMembers, 25))
        return {QStringLiteral("Max Members must be a whole number of 0 or more."),
                QStringLiteral("conferenceMaxMembers")};
    return {};
}

PbxFormState::Write ConferenceFormSheetState::saveWrite() const
{
    PbxConferenceDraft draft;
    draft.name = m_name.trimmed();
    draft.roomNumber = m_roomNumber.trimmed();
    if (draft.name.isEmpty() || draft.roomNumber.isEmpty())
        return {};
    draft.memberPin = m_memberPin.trimmed();
    draft.moderatorPin = m_moderatorPin.trimmed();
    // The range of the label is a hint: the number goes as typed.
    draft.maxMembers = QuickSheetNumbers::wholeOr(m_maxMembers, 25).value_or(25);
    draft.recordConference = m_recordAudio;
    if (m_existing) {
        // Status is sent only for an edited room; for a new one the draft keeps its own initial
        // value.
        draft.status = m_status;
        // The room is copied into the callable, so running it does not read m_existing again.
        return [area = admin(), room = *m_existing, draft] { return area->updateConference(room, draft); };
    }
    draft.tenantId = tenant();
    return [area = admin(), draft] { return area->createConference(draft); };
}

PbxFormState::Write ConferenceFormSheetState::deleteWrite() const
{
    if (!m_existing)
        return {};
    return [area = admin(), id = m_existing->id] { return area->deleteConference(id); };
}

} // namespace quorvex
