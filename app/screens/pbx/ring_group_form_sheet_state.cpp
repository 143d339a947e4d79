/*
 * Turns the fields of a ring group sheet into a create, update or delete request. m_existing
 * decides the path: when it holds a group, fill copies that record into the fields and the save
 * updates it; when it is empty, fill only proposes a number and the save creates. problemText
 * hands the fields to the static problemFor, which depends on its arguments alone. saveWrite and
 * deleteWrite start nothing themselves: they return callables that carry copies of the values to
 * send.
 */
#include "screens/pbx/ring_group_form_sheet_state.h"

#include "controller/admin_area.h"
#include "models/input_rules.h"

namespace quorvex {

RingGroupFormSheetState::RingGroupFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& RingGroupFormSheetState::strategies()
{
    // Built on the first call and reused afterwards, so the returned reference stays valid while
    // the program runs.
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("simultaneous"), QStringLiteral("Everyone at once")},
        {QStringLiteral("sequential"), QStringLiteral("One after another, in order")},
    };
    return items;
}

const PbxFormFields::ItemMap& RingGroupFormSheetState::fallbacks()
{
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("voicemail"), QStringLiteral("Take a voicemail")},
        {QStringLiteral("extension"), QStringLiteral("Call a person")},
        {QStringLiteral("queue"), QStringLiteral("Join a queue")},
        {QStringLiteral("ivr"), QStringLiteral("Open a phone menu")},
        {QStringLiteral("hangup"), QStringLiteral("End the call")},
    };
    return items;
}

void RingGroupFormSheetState::fill()
{
    const AdminArea* area = admin();
    if (!m_existing) {
        QStringList numbers;
        if (area)
            for (const PbxRingGroup& g : area->ringGroups())
                numbers.append(g.groupExtension);
        // Without an admin area the list is empty and the proposal rests on 600 alone.
        m_number = PbxFormFields::_nextFreeNumber(numbers, 600);
        // The other fields keep the defaults of their declarations: simultaneous ringing, 25 as
        // the ring time, and voicemail with an empty target.
        return;
    }
    const PbxRingGroup& group = *m_existing;
    m_name = group.name;
    m_number = group.groupExtension;
    m_members = group.members;
    m_ringTimeText = QString::number(group.ringTimeout);
    m_strategy = group.strategy;
    // Must be set before the target below, because the choices are looked up for m_fallbackType.
    m_fallbackType = group.fallbackType;
    // A target the app does not know stays as it was stored, and goes back so.
    if (area)
        m_fallbackTarget = PbxFormFields::keptTarget(
            PbxFormFields::destinationChoices(*area, m_fallbackType, scope()), group.fallbackTarget);
    else
        m_fallbackTarget = group.fallbackTarget;
}

void RingGroupFormSheetState::tenantChosen()
{
    // The other company's people and destinations are not this one's.
    m_members.clear();
    // The kind of fallback is kept, since voicemail or queue can be meant for either company; only
    // the target within it belongs to one.
    m_fallbackTarget.clear();
}

QString RingGroupFormSheetState::editedTenant() const
{
    return m_existing ? m_existing->tenantId : QString();
}

void RingGroupFormSheetState::setFallbackType(const QString& type)
{
    // Choosing the same kind again must stop here, or the target would be lost: queue to queue
    // keeps it, queue to extension empties it.
    if (type == m_fallbackType)
        return;
    m_fallbackType = type;
    m_fallbackTarget.clear();
    Q_EMIT changed();
}

QString RingGroupFormSheetState::targetLabel() const
{
    return m_fallbackType == DestinationType::Voicemail ? QStringLiteral("Whose voicemail") : QStringLiteral("Which one");
}

QString RingGroupFormSheetState::title() const
{
    // Reads the stored record and not m_name, so the heading does not follow the typing in the
    // name field.
    return m_existing ? m_existing->name : QStringLiteral("New ring group");
}

QString RingGroupFormSheetState::subtitle() const
{
    return m_existing ? QStringLiteral("Group number ") + m_existing->groupExtension
                      : QStringLiteral("One number that rings several people");
}

// Returns the first problem in the order name, number, members, ring time, so mending one can
// bring up the next. The number is tested only when creating, because saveWrite puts it in the
// draft only then.
QString RingGroupFormSheetState::problemFor(bool creating, const QString& name, const QString& number,
                                            const QStringList& members, bool hadPeople, const QString& ringTimeText)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Give the group a name.");
    if (creating && !PbxFormFields::_isShortNumber(number.trimmed()))
        return QStringLiteral("The group number must be 2 to 10 digits.");
    // Emptying an edited group that had people is refused just like creating one without any.
    if (members.isEmpty() && (creating || hadPeople))
        return QStringLiteral("Pick at least one person to ring.");
    // saveWrite parses the text with the same limits, so a text accepted here also gives a number
    // there.
    if (!PbxFormFields::wholeNumberIn(ringTimeText, input_rules::kRingTimeSec.min, input_rules::kRingTimeSec.max))
        return input_rules::kRingTimeProblem;
    return {};
}

FormProblem RingGroupFormSheetState::problemText() const
{
    return problemFor(!m_existing, m_name, m_number, m_members, m_existing && !m_existing->members.isEmpty(),
                      m_ringTimeText);
}

PbxFormState::Write RingGroupFormSheetState::saveWrite() const
{
    PbxRingGroupDraft draft;
    draft.name = m_name.trimmed();
    draft.strategy = m_strategy;
    draft.members = m_members;
    draft.ringTimeout =
        int(PbxFormFields::wholeNumberIn(m_ringTimeText, input_rules::kRingTimeSec.min, input_rules::kRingTimeSec.max)
                .value_or(25));
    draft.fallbackType = m_fallbackType;
    // A target can still be in the field here, for example from a group stored with one beside
    // hangup; it is left out of the draft.
    if (m_fallbackType != DestinationType::Hangup)
        draft.fallbackTarget = m_fallbackTarget;
    // An update leaves the draft's tenant and number unset and passes a copy of the stored group
    // along instead.
    if (m_existing)
        return [area = admin(), group = *m_existing, draft] { return area->updateRingGroup(group, draft); };
    draft.tenantId = tenant();
    draft.groupExtension = m_number.trimmed();
    return [area = admin(), draft] { return area->createRingGroup(draft); };
}

PbxFormState::Write RingGroupFormSheetState::deleteWrite() const
{
    // A new group has nothing stored to delete, so the returned Write is empty.
    if (!m_existing)
        return {};
    return [area = admin(), id = m_existing->id] { return area->deleteRingGroup(id); };
}

} // namespace quorvex
