/*
 * Edits a phone menu by unpacking its stored key texts into MenuKey rows and packing them again on
 * save. fill() runs each stored text through _readMenuKey() and appends a row to m_keys; the cards
 * then change those rows through pickKey(), pickAction() and setTarget(). For checking and saving,
 * drafts() copies the rows into plain KeyDraft values, which problemFor() judges and keyMap()
 * joins back into texts. The static rules work on these copies alone, so they need no model or
 * controller. Changing an action or the tenant clears targets, since a target has meaning only
 * within both.
 */
#include "screens/pbx/ivr_form_sheet_state.h"

#include "controller/admin_area.h"

#include <QRegularExpression>
#include <QSet>

namespace quorvex {

namespace {

bool isTableAction(const QString& action)
{
    // The match is exact, so an action that differs only in case is not in the table.
    const PbxFormFields::ItemMap& actions = IvrFormSheetState::menuKeyActions();
    return std::any_of(actions.begin(), actions.end(), [&](const auto& a) { return a.first == action; });
}

bool holdsValue(const QList<DestinationChoice>& choices, const QString& value)
{
    return std::any_of(choices.begin(), choices.end(), [&](const DestinationChoice& c) { return c.value == value; });
}

} // namespace

// --- MenuKey ----------------------------------------------------------------------------------

MenuKey::MenuKey(const QString& key, const QString& action, const QString& target, QObject* parent)
    : QObject(parent)
    , m_key(key)
    , m_action(action)
    , m_target(target)
{
}

void MenuKey::setKey(const QString& key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT changed();
}

void MenuKey::setAction(const QString& action)
{
    // Picking the same action again returns here and so keeps the target. A real change clears the
    // target before the signal, so no listener sees the new action with the old target.
    if (m_action == action)
        return;
    m_action = action;
    m_target.clear();
    Q_EMIT changed();
}

void MenuKey::setTarget(const QString& target)
{
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT changed();
}

bool MenuKey::hangup() const { return m_action == DestinationType::Hangup; }

bool MenuKey::transfer() const { return m_action == DestinationType::Transfer; }

QString MenuKey::fieldLabel() const
{
    return m_action == DestinationType::Voicemail ? QStringLiteral("Whose voicemail") : QStringLiteral("Which one");
}

// --- MenuKeyList ------------------------------------------------------------------------------

int MenuKeyList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_keys.size()); }

QVariant MenuKeyList::data(const QModelIndex& index, int role) const
{
    // An index past the end or another role yields an empty value instead of reaching into the
    // list.
    if (role != Qt::UserRole || !index.isValid() || index.row() >= m_keys.size())
        return {};
    // The role hands out the object itself, as a QObject pointer, so a card edits the row directly
    // and the model needs no setData().
    return QVariant::fromValue<QObject*>(m_keys.at(index.row()));
}

QHash<int, QByteArray> MenuKeyList::roleNames() const { return {{Qt::UserRole, QByteArrayLiteral("menuKey")}}; }

MenuKey* MenuKeyList::append(const QString& key, const QString& action, const QString& target)
{
    const int row = int(m_keys.size());
    beginInsertRows({}, row, row);
    // The list is the parent of each key, so the keys still in it are deleted with it. The row is
    // the old size, for example 2 when two keys exist, and must be announced before the list
    // grows.
    auto* made = new MenuKey(key, action, target, this);
    m_keys.append(made);
    endInsertRows();
    Q_EMIT countChanged();
    return made;
}

void MenuKeyList::remove(MenuKey* key)
{
    // A null key, or one already removed, is not found and gives -1, so a second removal of the
    // same key does nothing.
    const int row = int(m_keys.indexOf(key));
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_keys.removeAt(row);
    endRemoveRows();
    // Its card may still be handling the press that removed it.
    key->deleteLater();
    Q_EMIT countChanged();
}

// --- IvrFormSheetState ------------------------------------------------------------------------

IvrFormSheetState::IvrFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
    // canAddKey is announced by the sheet's own changed signal, so a change in the number of rows
    // has to be passed on for the "Add a key" button to follow.
    connect(&m_keys, &MenuKeyList::countChanged, this, &ScreenState::changed);
}

const QStringList& IvrFormSheetState::keyOrder()
{
    static const QStringList order{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                   QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("*"), QStringLiteral("#")};
    return order;
}

const PbxFormFields::ItemMap& IvrFormSheetState::menuKeyActions()
{
    static const PbxFormFields::ItemMap actions{
        {QStringLiteral("extension"), QStringLiteral("Call a person")},
        {QStringLiteral("queue"), QStringLiteral("Join a queue")},
        {QStringLiteral("ring_group"), QStringLiteral("Ring a group")},
        {QStringLiteral("voicemail"), QStringLiteral("Leave a voicemail")},
        {QStringLiteral("ivr"), QStringLiteral("Open another menu")},
        {QStringLiteral("transfer"), QStringLiteral("Call another number")},
        {QStringLiteral("hangup"), QStringLiteral("End the call")},
    };
    return actions;
}

// Splits a stored text at its first colon: "voicemail:1001" gives the action voicemail and the
// target 1001, and "hangup" gives an action with an empty target. For transfers, the first kind
// whose choices within `scope` hold the number wins, so "transfer:2001" becomes a queue if a queue
// has 2001, even when an extension has it as well. A number found nowhere stays a transfer to that
// number.
IvrFormSheetState::KeyDraft IvrFormSheetState::_readMenuKey(const AdminArea& admin, const QString& key,
                                                            const QString& stored, const QString& scope)
{
    QString action = stored;
    QString target;
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        action = stored.left(colon);
        target = stored.mid(colon + 1);
    }
    // The service keeps queues, ring groups and people alike as a transfer to a number:
    // the number's kind, in this order, tells which it was.
    if (action == DestinationType::Transfer || action == QLatin1String("ext")) {
        action = DestinationType::Transfer;
        for (const QLatin1String kind : {DestinationType::Queue, DestinationType::RingGroup, DestinationType::Extension}) {
            if (holdsValue(PbxFormFields::destinationChoices(admin, kind, scope), target)) {
                action = kind;
                break;
            }
        }
    }
    if (isTableAction(action))
        return {key, action, target};
    // An action outside the table keeps its whole text as the target of a transfer, so nothing
    // stored is lost from view. A text such as "park:7" then fails the phone number rule, and the
    // form cannot be sent until the key is changed.
    return {key, QString(DestinationType::Transfer), stored};
}

QString IvrFormSheetState::problemFor(const QString& name, const QString& waitText, const QList<KeyDraft>& keys)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Give the menu a name.");
    if (!PbxFormFields::wholeNumberIn(waitText, 1, 30))
        return QStringLiteral("Waiting time must be between 1 and 30 seconds.");
    // An optional plus and 2 to 15 digits: "1001" and "+15550100" pass, while "7" and "555-0100"
    // do not.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{2,15}$"));
    QSet<QString> seen;
    for (const KeyDraft& k : keys) {
        // Duplicates are looked for before hangup keys are skipped, so two hangup rows on the same
        // key are refused too.
        if (seen.contains(k.key))
            return QStringLiteral("Key ") + k.key + QStringLiteral(" is used twice.");
        seen.insert(k.key);
        if (k.action == DestinationType::Hangup)
            continue;
        const QString target = k.target.trimmed();
        if (target.isEmpty())
            return QStringLiteral("Choose where key ") + k.key + QStringLiteral(" goes.");
        // Only a transfer has its target checked for form, because it is typed by hand; for the
        // other actions a target that is not blank is enough.
        if (k.action == DestinationType::Transfer && !phone.match(target).hasMatch())
            return QStringLiteral("Key ") + k.key + QStringLiteral(" needs a phone number, digits only.");
    }
    return {};
}

// The reverse of _readMenuKey(): a queue with target 2001 becomes "queue:2001", and hangup is
// written alone, without a colon. It expects keys that passed problemFor(), which guarantees that
// each key occurs once.
TextMap IvrFormSheetState::keyMap(const QList<KeyDraft>& keys)
{
    TextMap map;
    for (const KeyDraft& k : keys) {
        if (k.action == DestinationType::Hangup)
            map.insert(k.key, QString(DestinationType::Hangup));
        else
            map.insert(k.key, k.action + QLatin1Char(':') + k.target.trimmed());
    }
    return map;
}

QList<IvrFormSheetState::KeyDraft> IvrFormSheetState::drafts() const
{
    QList<KeyDraft> out;
    for (const MenuKey* k : m_keys.keys())
        out.append({k->key(), k->action(), k->target()});
    return out;
}

void IvrFormSheetState::fill()
{
    const AdminArea* area = admin();
    if (!m_existing) {
        // A new menu opens with one row on key 1 that has no target, so problemFor() holds the
        // form back until a destination is chosen or the row is changed or removed.
        m_keys.append(QStringLiteral("1"), QString(DestinationType::Extension), QString());
        return;
    }
    const PbxIvr& menu = *m_existing;
    m_name = menu.name;
    m_soundFile = menu.greetingAudioPath;
    // The stored time is shown as it is; a value outside 1 to 30, such as 0, blocks saving until
    // it is corrected.
    m_waitText = QString::number(menu.timeout);
    m_menuOn = menu.status != QLatin1String("inactive");
    for (const auto& [key, stored] : menu.keys) {
        // Without an admin area there are no lists to tell the kinds apart, so the stored text is
        // shown whole as a transfer target.
        KeyDraft draft{key, QString(DestinationType::Transfer), stored};
        if (area)
            draft = _readMenuKey(*area, key, stored, scope());
        m_keys.append(draft.key, draft.action, draft.target);
    }
}

QString IvrFormSheetState::editedTenant() const
{
    return m_existing ? m_existing->tenantId : QString();
}

void IvrFormSheetState::tenantChosen()
{
    // Destinations of the other company are not this one's.
    for (MenuKey* k : m_keys.keys())
        k->setTarget(QString());
}

QString IvrFormSheetState::title() const
{
    return m_existing ? m_existing->name : QStringLiteral("New phone menu");
}

QVariantList IvrFormSheetState::recordingChips() const
{
    QVariantList out;
    const AdminArea* area = admin();
    if (!area)
        return out;
    // With fewer than six recordings, mid() returns those there are. A recording without an audio
    // URL offers its name as the value.
    for (const PbxRecording& r : area->recordings().mid(0, 6))
        out.append(QVariantMap{{QStringLiteral("label"), r.name},
                               {QStringLiteral("value"), r.audioUrl.isEmpty() ? r.name : r.audioUrl}});
    return out;
}

void IvrFormSheetState::addKey()
{
    if (!canAddKey())
        return;
    QSet<QString> used;
    for (const MenuKey* k : m_keys.keys())
        used.insert(k->key());
    // With keys 1, 2 and 4 in use the new row gets 3, but it is placed at the end of the list.
    // Fewer than twelve rows exist at this point, so a free key is always found.
    for (const QString& key : keyOrder()) {
        if (!used.contains(key)) {
            m_keys.append(key, QString(DestinationType::Extension), QString());
            return;
        }
    }
}

void IvrFormSheetState::removeKey(MenuKey* key)
{
    m_keys.remove(key);
}

// A removed key object lives on until its deferred deletion, so only a key still in the list is
// changed. A value used by another row is accepted here and reported by problemFor().
void IvrFormSheetState::pickKey(MenuKey* key, const QString& value)
{
    if (key && m_keys.keys().contains(key))
        key->setKey(value);
}

void IvrFormSheetState::pickAction(MenuKey* key, const QString& action)
{
    if (key && m_keys.keys().contains(key))
        key->setAction(action);
}

QVariantList IvrFormSheetState::keyItems(const QString& key)
{
    PbxFormFields::ItemMap entries;
    for (const QString& k : keyOrder())
        entries.append({k, k});
    // A stored key outside the twelve gets an entry of its own at the end, so the dropdown can
    // still show the current value.
    if (!keyOrder().contains(key))
        entries.append({key, key});
    QVariantList out;
    for (const auto& [value, label] : std::as_const(entries))
        out.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}});
    return out;
}

QVariantList IvrFormSheetState::actionItems(const QString& action)
{
    return PbxFormFields::_items(menuKeyActions(), action);
}

QVariantList IvrFormSheetState::keyChoices(const QString& action, int) const
{
    const AdminArea* area = admin();
    if (!area)
        return {};
    QList<DestinationChoice> choices = PbxFormFields::destinationChoices(*area, action, scope(), true);
    if (m_existing) {
        const QString own = m_existing->id;
        // Dropping the entry whose value is this menu's id keeps a key from opening the menu it
        // belongs to. A new menu has no id yet, so nothing is filtered.
        choices.removeIf([&own](const DestinationChoice& choice) { return choice.value == own; });
    }
    return PbxFormFields::choiceList(choices);
}

FormProblem IvrFormSheetState::problemText() const
{
    return problemFor(m_name, m_waitText, drafts());
}

PbxFormState::Write IvrFormSheetState::saveWrite() const
{
    PbxIvrDraft draft;
    draft.name = m_name.trimmed();
    draft.greetingAudioPath = m_soundFile.trimmed();
    // The fallback of 5 seconds covers only text that is not a whole number from 1 to 30, which
    // problemText() already reports as a problem.
    draft.timeout = int(PbxFormFields::wholeNumberIn(m_waitText, 1, 30).value_or(5));
    draft.keys = keyMap(drafts());
    if (m_existing) {
        draft.status = m_menuOn ? QStringLiteral("active") : QStringLiteral("inactive");
        // The id and the draft are copied into the function, so it does not depend on the rows or
        // fields staying unchanged until it runs.
        return [area = admin(), id = m_existing->id, draft] { return area->updateIvr(id, draft); };
    }
    draft.tenantId = tenant();
    return [area = admin(), draft] { return area->createIvr(draft); };
}

PbxFormState::Write IvrFormSheetState::deleteWrite() const
{
    // A menu not yet created has nothing to delete, so the returned function is empty and must not
    // be called.
    if (!m_existing)
        return {};
    return [area = admin(), id = m_existing->id] { return area->deleteIvr(id); };
}

} // namespace quorvex
