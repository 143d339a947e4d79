/*
 * Turns a queue record into editable form fields and the fields back into a draft for the admin
 * area. Filling either proposes a number for a new queue or copies the edited one, with its times
 * held as text. The footer's rules then read those texts, and saving parses them again, falling
 * back to defaults for what the rules let through. Whether an edited queue is present decides the
 * path everywhere: create, or update and delete.
 */
#include "screens/pbx/queue_form_sheet_state.h"

#include "controller/admin_area.h"
#include "models/input_rules.h"
#include "screens/pbx/quick_sheet_numbers.h"

namespace quorvex {

namespace {

// A field the Part leaves unchecked: a whole number of seconds, else its default.
int secondsOr(const QString& text, int fallback)
{
    // Empty text, letters or a value outside the seconds range all end as the fallback, so the
    // caller gets a usable number and no error.
    return int(PbxFormFields::wholeNumberIn(text, input_rules::kSeconds.min, input_rules::kSeconds.max).value_or(fallback));
}

} // namespace

QueueFormSheetState::QueueFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

// Built once on the first call and shared by every sheet; the values are what the draft stores,
// the labels only what the user reads.
const PbxFormFields::ItemMap& QueueFormSheetState::strategies()
{
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("ring-all"), QStringLiteral("Everyone at once")},
        {QStringLiteral("top-down"), QStringLiteral("In order, from the top")},
        {QStringLiteral("round-robin"), QStringLiteral("Take turns")},
        {QStringLiteral("longest-idle-agent"), QStringLiteral("Whoever has been free longest")},
        {QStringLiteral("agent-with-least-talk-time"), QStringLiteral("Whoever has talked the least")},
    };
    return items;
}

const PbxFormFields::ItemMap& QueueFormSheetState::overflows()
{
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("voicemail"), QStringLiteral("Take a voicemail")},
        {QStringLiteral("extension"), QStringLiteral("Call a person")},
        {QStringLiteral("ivr"), QStringLiteral("Open a phone menu")},
        {QStringLiteral("hangup"), QStringLiteral("End the call")},
    };
    return items;
}

void QueueFormSheetState::fill()
{
    const AdminArea* area = admin();
    // A new queue keeps the member defaults for everything but its number. Without an admin area
    // the list of taken numbers stays empty and the search still starts from 700.
    if (!m_existing) {
        QStringList numbers;
        if (area)
            for (const PbxQueue& q : area->queues())
                numbers.append(q.queueExtension);
        m_number = PbxFormFields::_nextFreeNumber(numbers, 700);
        return;
    }
    const PbxQueue& queue = *m_existing;
    m_name = queue.name;
    m_number = queue.queueExtension;
    // Only the exact text "inactive" turns the switch off; an empty or unfamiliar status shows as
    // on.
    m_queueOn = queue.status != QLatin1String("inactive");
    m_agents = queue.agents;
    m_backupAgents = queue.backupAgents;
    m_backupDelayText = QString::number(queue.backupAfterSec);
    m_longestWaitText = QString::number(queue.maxWaitSec);
    m_answerGoalText = QString::number(queue.slaTargetSec);
    m_strategy = queue.strategy;
    m_callBack = queue.callbackEnabled;
    m_overflowType = queue.overflowType;
    // A target the app does not know stays as it was stored, and goes back so.
    if (area)
        m_overflowTarget = PbxFormFields::keptTarget(
            PbxFormFields::destinationChoices(*area, m_overflowType, scope()), queue.overflowTarget);
    else
        m_overflowTarget = queue.overflowTarget;
}

void QueueFormSheetState::tenantChosen()
{
    // The other company's people and destinations are not this one's.
    m_agents.clear();
    // The backup people belong to the same company as the agents, so they go with them. Name,
    // times and strategy are kept, since they hold for any company.
    m_backupAgents.clear();
    m_overflowTarget.clear();
}

QString QueueFormSheetState::editedTenant() const
{
    return m_existing ? m_existing->tenantId : QString();
}

void QueueFormSheetState::setOverflowType(const QString& type)
{
    // Choosing the same kind again must not lose the target already picked.
    if (type == m_overflowType)
        return;
    // Both fields change before the one signal, so a listener never sees the new kind paired with
    // the old kind's target.
    m_overflowType = type;
    m_overflowTarget.clear();
    Q_EMIT changed();
}

QString QueueFormSheetState::targetLabel() const
{
    return m_overflowType == DestinationType::Voicemail ? QStringLiteral("Whose voicemail") : QStringLiteral("Which one");
}

QString QueueFormSheetState::targetHelp() const
{
    // Only these two kinds get the hint; a phone menu shows its target field without one.
    if (m_overflowType == DestinationType::Voicemail || m_overflowType == DestinationType::Extension)
        return QStringLiteral("If you leave this empty, the call just ends.");
    return {};
}

QString QueueFormSheetState::title() const
{
    return m_existing ? m_existing->name : QStringLiteral("New queue");
}

QString QueueFormSheetState::subtitle() const
{
    return m_existing ? QStringLiteral("Queue number ") + m_existing->queueExtension
                      : QStringLiteral("Callers wait in line until someone is free");
}

// Returns the first problem in the order tested, with the name of the field it belongs to. It is
// static and reads only its arguments, so the rules can be run without a sheet.
FormProblem QueueFormSheetState::problemFor(bool creating, const Fields& fields, bool hadPeople)
{
    if (fields.name.trimmed().isEmpty())
        return {QStringLiteral("Give the queue a name."), QStringLiteral("queue_name")};
    // The number is tested only on creation, because an update never sends it.
    if (creating && !PbxFormFields::_isShortNumber(fields.number.trimmed()))
        return {QStringLiteral("The queue number must be 2 to 10 digits."), QStringLiteral("queueNumber")};
    // An edited queue that had agents cannot be emptied, but one stored with none can still be
    // renamed or switched off. With no agents, creating gives a problem, and so does editing when
    // hadPeople is true; editing with it false passes.
    if (fields.agents.isEmpty() && (creating || hadPeople))
        return {QStringLiteral("Pick at least one person to answer."), QStringLiteral("queueAgents")};
    // Unlike the two times below, this one is strict: text that is no whole number within the
    // limits stops the save instead of taking a default.
    if (!PbxFormFields::wholeNumberIn(fields.longestWait, input_rules::kLongestWaitSec.min,
                                      input_rules::kLongestWaitSec.max))
        return {input_rules::kLongestWaitProblem, QStringLiteral("queueLongestWait")};
    // Unchecked otherwise (a text that is no number takes the default), but a negative,
    // NaN or infinite time, or one past the largest whole number, is no time.
    if (PbxFormFields::readsAsBadCount(fields.backupDelay) || !QuickSheetNumbers::wholeOr(fields.backupDelay, 0))
        return {input_rules::kBackupDelayProblem, QStringLiteral("queueBackupDelay")};
    // The fallback 0 is only there to make the test pass, as an optional holding 0 still counts as
    // set. So "soon" is accepted here and saved as 20, while 3000000000 exceeds the int limit and
    // is refused. An edit skips the test because it does not send the goal.
    if (creating && (PbxFormFields::readsAsBadCount(fields.answerGoal) || !QuickSheetNumbers::wholeOr(fields.answerGoal, 0)))
        return {input_rules::kAnswerGoalProblem, QStringLiteral("queueAnswerGoal")};
    return {};
}

FormProblem QueueFormSheetState::problemText() const
{
    const Fields fields{m_name, m_number, m_agents, m_longestWaitText, m_backupDelayText, m_answerGoalText};
    // Compares against the agents as loaded, not as now picked, to know whether the queue had
    // people.
    return problemFor(!m_existing, fields, m_existing && !m_existing->agents.isEmpty());
}

PbxFormState::Write QueueFormSheetState::saveWrite() const
{
    PbxQueueDraft draft;
    draft.name = m_name.trimmed();
    draft.strategy = m_strategy;
    // Same limits as in problemFor, so a form that passed its rules never reaches the 120.
    draft.maxWaitSec = int(PbxFormFields::wholeNumberIn(m_longestWaitText, input_rules::kLongestWaitSec.min,
                                                        input_rules::kLongestWaitSec.max)
                               .value_or(120));
    draft.agents = m_agents;
    draft.overflowType = m_overflowType;
    // Ending the call needs no target, so any text left in that field stays out of the draft.
    if (m_overflowType != DestinationType::Hangup)
        draft.overflowTarget = m_overflowTarget;
    draft.callbackEnabled = m_callBack;
    draft.backupAgents = m_backupAgents;
    // Text that is no number means no delay, 0, although a new form starts out showing 20.
    draft.backupAfterSec = secondsOr(m_backupDelayText, 0);
    if (m_existing) {
        draft.status = m_queueOn ? QStringLiteral("active") : QStringLiteral("inactive");
        // The id and draft are captured by value, so typing after this point does not alter what
        // is sent.
        return [area = admin(), id = m_existing->id, draft] { return area->updateQueue(id, draft); };
    }
    // Company, number and answer goal are set for a new queue only; an update leaves them at the
    // draft's own defaults.
    draft.tenantId = tenant();
    draft.queueExtension = m_number.trimmed();
    draft.slaTargetSec = secondsOr(m_answerGoalText, 20);
    return [area = admin(), draft] { return area->createQueue(draft); };
}

PbxFormState::Write QueueFormSheetState::deleteWrite() const
{
    // A new queue has nothing to delete, so the returned write is empty.
    if (!m_existing)
        return {};
    return [area = admin(), id = m_existing->id] { return area->deleteQueue(id); };
}

} // namespace quorvex
