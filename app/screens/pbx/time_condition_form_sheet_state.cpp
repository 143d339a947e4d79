/*
 * Builds the create request for an opening-hours rule from the fields of the sheet. The name is
 * the one field that can hold the save back; time zone, schedule and targets are passed on without
 * being parsed. The two destination lists are fixed and differ, because a closed office offers
 * other choices than an open one.
 */
#include "screens/pbx/time_condition_form_sheet_state.h"

#include "controller/admin_area.h"

namespace quorvex {

TimeConditionFormSheetState::TimeConditionFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& TimeConditionFormSheetState::openTypes()
{
    static const PbxFormFields::ItemMap items{
        {DestinationType::Queue, QStringLiteral("Queue")},
        {DestinationType::Extension, QStringLiteral("Extension")},
        {DestinationType::RingGroup, QStringLiteral("Ring Group")},
        {DestinationType::Ivr, QStringLiteral("IVR")},
    };
    return items;
}

const PbxFormFields::ItemMap& TimeConditionFormSheetState::closedTypes()
{
    static const PbxFormFields::ItemMap items{
        {DestinationType::Ivr, QStringLiteral("IVR")},
        {DestinationType::Voicemail, QStringLiteral("Voicemail")},
        {DestinationType::Extension, QStringLiteral("Extension")},
    };
    return items;
}

QVariantList TimeConditionFormSheetState::openItems() const
{
    // The empty current value keeps the list independent of the chosen type, as the CONSTANT
    // property requires.
    return PbxFormFields::_items(openTypes(), QString());
}

QVariantList TimeConditionFormSheetState::closedItems() const
{
    return PbxFormFields::_items(closedTypes(), QString());
}

FormProblem TimeConditionFormSheetState::problemText() const
{
    // A name made only of spaces counts as empty, since saveWrite would trim it to nothing.
    if (m_name.trimmed().isEmpty())
        return {QStringLiteral("Enter a name."), QStringLiteral("hoursName")};
    return {};
}

PbxFormState::Write TimeConditionFormSheetState::saveWrite() const
{
    PbxTimeConditionDraft draft;
    draft.name = m_name.trimmed();
    // The rest goes as typed, trimmed, empty or not.
    draft.tenantId = tenant();
    draft.timezone = m_timezone.trimmed();
    draft.businessHours = m_schedule.trimmed();
    draft.openDestType = m_openType;
    draft.openDestTarget = m_openTarget.trimmed();
    draft.closedDestType = m_closedType;
    draft.closedDestTarget = m_closedTarget.trimmed();
    draft.holidayMode = m_holidayMode;
    // The draft is captured by value, so typing after this point does not alter what is sent.
    return [area = admin(), draft] { return area->createTimeCondition(draft); };
}

} // namespace quorvex
