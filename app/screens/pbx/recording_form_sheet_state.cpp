/*
 * Checks the typed recording and turns it into a draft for the admin area. The name and length are
 * tested first by problemText, and saveWrite then reads the same fields, using the same default of
 * 15 seconds, so the check and the saved value agree.
 */
#include "screens/pbx/recording_form_sheet_state.h"

#include "controller/admin_area.h"
#include "screens/pbx/quick_sheet_numbers.h"

namespace quorvex {

RecordingFormSheetState::RecordingFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& RecordingFormSheetState::categories()
{
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("ivr"), QStringLiteral("IVR")},
        {QStringLiteral("voicemail_greeting"), QStringLiteral("Voicemail Greeting")},
        {QStringLiteral("announcement"), QStringLiteral("Announcement")},
        {QStringLiteral("hold_music"), QStringLiteral("Hold Music")},
    };
    return items;
}

const PbxFormFields::ItemMap& RecordingFormSheetState::sources()
{
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("tts"), QStringLiteral("AI TTS Script")},
        {QStringLiteral("upload"), QStringLiteral("Audio File")},
        {QStringLiteral("system"), QStringLiteral("Switch Sound")},
    };
    return items;
}

QVariantList RecordingFormSheetState::categoryItems() const
{
    // No current value is passed, unlike in the queue sheet, so the list does not depend on the
    // selection and can be a constant property.
    return PbxFormFields::_items(categories(), QString());
}

QVariantList RecordingFormSheetState::sourceItems() const
{
    return PbxFormFields::_items(sources(), QString());
}

FormProblem RecordingFormSheetState::problemText() const
{
    if (m_name.trimmed().isEmpty())
        return {QStringLiteral("Enter a name."), QStringLiteral("recordingName")};
    // Empty text or "abc" yields 15 and passes; "-5" or 3000000000 yields nothing and is reported.
    if (!QuickSheetNumbers::wholeOr(m_length, 15))
        return {QStringLiteral("Sec must be a whole number of seconds, 0 or more."), QStringLiteral("recordingLength")};
    return {};
}

PbxFormState::Write RecordingFormSheetState::saveWrite() const
{
    PbxRecordingDraft draft;
    draft.name = m_name.trimmed();
    draft.tenantId = tenant();
    draft.category = m_category;
    draft.sourceType = m_source;
    // Script and path go whatever the source.
    draft.textPrompt = m_script.trimmed();
    // Neither the path nor the script is checked, so either may be sent empty.
    draft.audioUrl = m_audioPath.trimmed();
    // The inner 15 covers text that is no number; the outer one would apply only to a length that
    // problemText already refuses.
    draft.durationSec = QuickSheetNumbers::wholeOr(m_length, 15).value_or(15);
    // The draft is copied into the write, which makes it independent of later edits in the sheet.
    return [area = admin(), draft] { return area->createRecording(draft); };
}

} // namespace quorvex
