// The directory, favourites, busy-lamp status and the own call features.

#include "controller/api_service.h"

#include "controller/admin_area.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"

#include "services/preferences.h"
#include "services/rest_path.h"
#include "services/sip_engine.h"

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// Builds the directory from CRM contacts, tenant extensions and favourites, derives a busy-lamp
// text for an extension, and writes the user's own call features to the service. Favourites live
// in m_directory.favourites and are mirrored as JSON in the local preferences under a key that
// contains the user's id. Feature changes take effect locally first, through setOwnFeatures, and
// are then sent; a failed write puts the earlier values back and leaves this text in
// lastActionError. Registering an extension comes first for the features, because the own
// extension is looked up by m_sip.registeredExtension.
const QString kFeaturesRefused = QStringLiteral("Could not save call settings. Nothing was changed.");

// A stored favourite's member: absent or null gives the empty text, any other value its text form.
QString storedText(const Json& entry, std::string_view key) { return textAt(entry, key); }

} // namespace

// ---- the directory and the favourites ----

// The CRM contacts (billing) as the directory lists them.
QList<DirectoryContact> QuorvexController::crmDirectoryContacts() const
{
    QList<DirectoryContact> contacts;
    contacts.reserve(m_billing->crmContacts().size());
    for (const CrmContactItem& item : m_billing->crmContacts())
        contacts.append({item.phone, item.displayName, item.company});
    return contacts;
}

QList<DirectoryEntry> QuorvexController::directory() const
{
    // Assembled anew on each call from the lists held at that moment, so no cached copy has to be
    // kept in step with them.
    return buildDirectory(crmDirectoryContacts(), m_admin->extensions(), favouriteKeys(), m_sip.registeredExtension);
}

QSet<QString> QuorvexController::favouriteKeys() const
{
    // A set, because the directory only needs to ask whether a key is present; two favourites with
    // the same key count once.
    QSet<QString> keys;
    for (const DirectoryEntry& entry : m_directory.favourites)
        keys.insert(entry.key());
    return keys;
}

QString QuorvexController::favouritesKey() const
{
    // Each user of the machine keeps a list of their own.
    return QStringLiteral("quorvex_favs_") + (m_session.user ? m_session.user->id : QString());
}

// Swaps the list in memory only once the stored text has parsed as an array. With no user, nothing
// stored or text that does not parse, it returns early, leaves the held list as it is and notifies
// nobody.
void QuorvexController::loadFavourites()
{
    if (!m_session.user)
        return;
    const QString stored = Preferences::store().value(favouritesKey()).toString();
    if (stored.isEmpty())
        return;
    const std::optional<Json> list = json::parse(stored.toUtf8());
    if (!list || !list->is_array())
        return;
    QList<DirectoryEntry> read;
    // Read entry by entry: a member that is not an object is skipped and the rest still load.
    for (const Json& item : *list) {
        if (!item.is_object())
            continue;
        DirectoryEntry entry;
        entry.name = storedText(item, "n");
        entry.number = storedText(item, "p");
        // Only "c" makes a contact. The "x" that storeFavourites writes, a missing kind or any
        // other text reads as a colleague.
        entry.kind = storedText(item, "k") == QLatin1String("c") ? DirectoryKind::contact : DirectoryKind::colleague;
        entry.subtitle = storedText(item, "s");
        if (!entry.number.isEmpty())
            read.append(entry);
    }
    m_directory.favourites = std::move(read);
    notify(Area::Directory);
}

// Adds the entry if its key is not in the list yet and removes it otherwise, so calling it twice
// with the same entry restores the membership, though a re-added entry moves to the end.
void QuorvexController::toggleFavourite(const DirectoryEntry& entry)
{
    // Entries are matched by key, not by their whole content: one with the same key but another
    // subtitle still removes the stored favourite. An entry without a key could not be found
    // again, so it is refused.
    const QString key = entry.key();
    if (key.isEmpty())
        return;
    QList<DirectoryEntry> list = m_directory.favourites;
    const auto found = std::find_if(list.begin(), list.end(), [&key](const DirectoryEntry& e) { return e.key() == key; });
    if (found == list.end())
        list.append(entry);
    else
        list.erase(found);
    m_directory.favourites = std::move(list);
    notify(Area::Directory);
    // Comes after the assignment above because storeFavourites writes what m_directory.favourites
    // holds, not the entry passed in.
    storeFavourites();
}

// Rewrites the whole list each time, under the short member names that loadFavourites reads. Both
// functions must change together, or lists already stored lose fields.
void QuorvexController::storeFavourites() const
{
    Json list = Json::array();
    for (const DirectoryEntry& entry : m_directory.favourites) {
        Json item = Json::object();
        item["n"] = json::str(entry.name);
        item["p"] = json::str(entry.number);
        item["k"] = entry.isContact() ? "c" : "x";
        item["s"] = json::str(entry.subtitle);
        list.push_back(std::move(item));
    }
    Preferences::store().setValue(favouritesKey(), QString::fromUtf8(json::dump(list)));
    Preferences::sync();
}

// ---- names ----

QString QuorvexController::extensionName(const QString& number) const
{
    const QString wanted = number.trimmed();
    if (wanted.isEmpty())
        return {};
    // An unknown extension and one whose caller ID name is blank both give empty text, so callers
    // need only one check for "no name".
    const std::optional<PbxExtension> extension = tenantExtension(wanted);
    return extension ? extension->callerIdName.trimmed() : QString();
}

// ---- busy-lamp status ----

QString QuorvexController::blfStatusForExtension(const QString& extension) const
{
    // Sources are asked in a fixed order and the first that knows the extension decides: this
    // device's active call, its incoming alert, the live-operations snapshot, then the SIP
    // registration. A fresh local call therefore wins over an older snapshot.
    const QString ext = extension.trimmed();
    if (ext.isEmpty())
        return QStringLiteral("Offline");
    const QString own = m_sip.registeredExtension;
    if (const std::optional<ActiveSoftphoneCall>& call = m_call->activeCall();
        call && (call->number.contains(ext) || ext == own))
        return m_call->callConnected() ? QStringLiteral("On Call") : QStringLiteral("Ringing");
    // An alert lights only the own extension; the caller's lamp is left to the snapshot below.
    if (m_call->incomingCallAlert() && ext == own)
        return QStringLiteral("Ringing");
    // Skipped when no snapshot is held. The first agent with this extension settles the answer, as
    // each path after the match returns.
    if (const std::optional<LiveOpsSnapshot>& snapshot = m_liveOps->heldSnapshot()) {
        for (const AgentPresence& agent : snapshot->agents) {
            if (agent.extension != ext)
                continue;
            // Matching the start drops any detail after it: "On Call (Sales)" becomes plain "On
            // Call". This test is case-sensitive, while the ones below use the lower-case copy.
            if (agent.status.startsWith(QLatin1String("On Call")))
                return QStringLiteral("On Call");
            const QString status = agent.status.toLower();
            if (status.contains(QLatin1String("ring")))
                return QStringLiteral("Ringing");
            if (status.contains(QLatin1String("offline")))
                return QStringLiteral("Offline");
            if (status.contains(QLatin1String("paused")) || status.contains(QLatin1String("dnd")))
                return QStringLiteral("Paused");
            // A status that no rule above recognises is passed on as it came, for example
            // "Available".
            return agent.status;
        }
    }
    // Without a snapshot entry only the own extension can be judged, from the registration and
    // do-not-disturb; any other one falls through to Offline.
    if (ext == own && m_sip.sipStatus == SipRegStatus::registered)
        return dndEnabled() ? QStringLiteral("Paused") : QStringLiteral("Available");
    return QStringLiteral("Offline");
}

// ---- own call features ----

void QuorvexController::setOwnFeatures(const OwnCallFeatures& features)
{
    // Both the service's values and the user's edits pass through here, so the held features and
    // the engine's call-waiting setting do not drift apart.
    m_directory.features = features;
    // The engine decides by it whether a second call is offered during one.
    if (m_sipEngine)
        m_sipEngine->setCallWaiting(features.callWaiting);
}

// Applies the change at once, then sends it. True means the service accepted it; false means
// either a failure, with the earlier values restored, or a session that ended. The dnd value is
// applied on each call, while members of change that are not set keep their present value.
QCoro::Task<bool> QuorvexController::updateMyExtensionFeatures(bool dnd, OwnFeatureChange change)
{
    const OwnCallFeatures before = m_directory.features;
    OwnCallFeatures wanted = before;
    wanted.dndEnabled = dnd;
    if (change.callWaiting)
        wanted.callWaiting = *change.callWaiting;
    if (change.forwardTo)
        wanted.forwardTo = change.forwardTo->trimmed();
    if (change.forwardBusy)
        wanted.forwardBusy = change.forwardBusy->trimmed();
    if (change.forwardNoAnswer)
        wanted.forwardNoAnswer = change.forwardNoAnswer->trimmed();
    setOwnFeatures(wanted);
    notify(Area::Directory);

    // Captures before by value, since it may run after the request, when m_directory.features
    // already holds the wanted values. It goes through setOwnFeatures so that the engine gets the
    // old call-waiting value back too.
    const auto rollBack = [this, before] {
        setOwnFeatures(before);
        m_startup.lastActionError = kFeaturesRefused;
        notify({Area::Directory, Area::Startup});
    };
    // The request path needs the extension's id, so without a known own extension nothing is sent
    // and the change is undone.
    const std::optional<PbxExtension> own = tenantExtension(m_sip.registeredExtension);
    if (!own) {
        rollBack();
        co_return false;
    }
    Json body = Json::object();
    body["dnd_enabled"] = wanted.dndEnabled;
    // Derived from the same flag as dnd_enabled, so the two members cannot contradict each other.
    body["agent_state"] = wanted.dndEnabled ? "dnd" : "available";
    body["call_waiting"] = wanted.callWaiting;
    body["forward_to"] = json::str(wanted.forwardTo);
    body["forward_busy"] = json::str(wanted.forwardBusy);
    body["forward_noanswer"] = json::str(wanted.forwardNoAnswer);
    const QUrl url = serviceUrl(QStringLiteral("/api/extensions/") + rest::pathSegment(own->id) + QStringLiteral("/features"));
    const rest::Operation operation = op("updateMyExtensionFeatures", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "PUT", url, operation, json::dump(body));
    const rest::WriteOutcome outcome = rest::write(reply, operation, rest::WriteRule());
    if (outcome.dropped)
        co_return false; // the session ended: its values are gone already
    if (outcome.error) {
        rollBack();
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> QuorvexController::toggleDnd()
{
    // The outcome is not passed on; a failure shows through lastActionError and the restored
    // values.
    const bool dnd = !dndEnabled();
    co_await updateMyExtensionFeatures(dnd);
}

// Takes over the features from the loaded extension record. If the own extension is not among the
// known ones, the held values stay.
void QuorvexController::_syncOwnExtensionFeatures()
{
    const std::optional<PbxExtension> own = tenantExtension(m_sip.registeredExtension);
    if (!own)
        return;
    OwnCallFeatures features;
    features.dndEnabled = own->dndEnabled;
    features.callWaiting = own->callWaiting;
    features.forwardTo = own->forwardTo;
    features.forwardBusy = own->forwardBusy;
    features.forwardNoAnswer = own->forwardNoanswer;
    // Compared before setOwnFeatures overwrites the old values; afterwards the two would be equal.
    // The engine is told even when nothing changed.
    const bool changed = features != m_directory.features;
    setOwnFeatures(features);
    // The extension-list load that runs this emits `changed()` when it ends; the area's
    // own signal keeps bindings on these values current.
    if (changed)
        Q_EMIT directoryChanged();
}

} // namespace quorvex
