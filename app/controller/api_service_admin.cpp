// PBX administration: the hub's eleven lists and their writes, company creation and the
// extension password reset.
//
// The eleven kinds share one shape: a collection path that lists and creates, an item path
// (collection + "/" + id) that updates and deletes, a list in AdminState and a record type.
// The hub load walks the table; every write is a few lines over `_pbxSend`, which sends
// through the one REST reply path and, on success, reloads before it answers.

#include "controller/api_service.h"

#include "services/rest_path.h"

#include <QRandomGenerator>

#include <tuple>
#include <type_traits>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// Handed to every write in _pbxSend as the rule's text for an unreachable server, so it stays free
// of the operation's name. The refusal text, in contrast, comes with each write.
const QString kNotSaved =
    QStringLiteral("Not saved: could not reach the server. Check your connection and try again.");

// Compared with the user's role only in fetchPbxHubData. The writes in this file do not consult
// it, so a narrower value here hides a list but does not stop a create or delete from being sent.
enum class Access { Everyone, Admin, SuperAdmin };

// Ties a record type to its path and its list at compile time. Because T is part of the type, the
// hub load picks the right record parser without a switch, and pairing a kind with another
// record's list does not compile.
template <class T>
struct PbxKind {
    using Record = T;
    // Starts with a slash and must not end with one, since item() adds the separator:
    // "/api/queues" and id 7 give "/api/queues/7". It is a plain character pointer so that the
    // whole kind can be constexpr.
    const char* path;
    // A pointer to member, not to an object: it names which list of AdminState is meant and is
    // bound to m_admin only when an answer is stored.
    QList<T> AdminState::*list;
    Access access; // who loads the list
};

// Open to everyone because the hub load also feeds the user's own extension features and the
// softphone registration, and an ordinary user needs both.
constexpr PbxKind<PbxExtension> kExtensions{"/api/extensions", &AdminState::extensions, Access::Everyone};
constexpr PbxKind<PbxQueue> kQueues{"/api/queues", &AdminState::queues, Access::Admin};
constexpr PbxKind<PbxDid> kDids{"/api/dids", &AdminState::dids, Access::Admin};
constexpr PbxKind<PbxRingGroup> kRingGroups{"/api/ring-groups", &AdminState::ringGroups, Access::Admin};
constexpr PbxKind<PbxIvr> kIvrs{"/api/ivrs", &AdminState::ivrs, Access::Admin};
constexpr PbxKind<PbxConference> kConferences{"/api/conferences", &AdminState::conferences, Access::Admin};
constexpr PbxKind<PbxRecording> kRecordings{"/api/recordings", &AdminState::recordings, Access::Admin};
constexpr PbxKind<PbxTimeCondition> kTimeConditions{"/api/time-conditions", &AdminState::timeConditions,
                                                    Access::Admin};
constexpr PbxKind<PbxOutboundRoute> kOutboundRoutes{"/api/outbound-routes", &AdminState::outboundRoutes,
                                                    Access::Admin};
constexpr PbxKind<PbxBlacklistItem> kBlacklist{"/api/blacklist", &AdminState::blacklistItems, Access::Admin};
// The one list held back from an ordinary administrator as well. For such a user the request is
// never sent and the held list stays as it is.
constexpr PbxKind<PbxCarrierTrunk> kCarrierTrunks{"/api/carrier-trunks", &AdminState::carrierTrunks,
                                                  Access::SuperAdmin};

// In the order the hub load starts them.
constexpr std::tuple kHubKinds{kExtensions,  kQueues,     kDids,           kRingGroups,
                               kIvrs,        kConferences, kRecordings,    kTimeConditions,
                               kOutboundRoutes, kBlacklist, kCarrierTrunks};

// The path constants must stay plain ASCII or Latin-1, because that is how they are widened here.
// The id part is not covered by this; item() encodes it separately.
template <class T>
QString collection(const PbxKind<T>& kind)
{
    return QString::fromLatin1(kind.path);
}

// Ids go into the path as one encoded segment.
template <class T>
QString item(const PbxKind<T>& kind, const QString& id)
{
    return collection(kind) + QLatin1Char('/') + rest::pathSegment(id);
}

// Produces UTF-8, the encoding JSON text needs, so names with accents or other scripts survive the
// way into a request body.
std::string s(const QString& text) { return text.toStdString(); }

// Order and duplicates of the list are kept, so the agents or members reach the service just as
// the caller arranged them.
Json texts(const QStringList& list)
{
    // Begins as an explicit array so that an empty list is sent as [] and not as null.
    Json array = Json::array();
    for (const QString& text : list)
        array.push_back(s(text));
    return array;
}

// For messages shown to the user only. It escapes nothing, so it must not be used to build paths
// or bodies.
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

// Starts every list the user's role allows, lets each answer replace its own list when it arrives,
// and finishes once all have ended. It is also what a successful PBX write waits for, so its
// length adds to the time before the user sees the result of a save.
QCoro::Task<void> QuorvexController::fetchPbxHubData()
{
    // The awaits below may outlast the controller. This guard sits in the coroutine's frame, so it
    // can be tested afterwards without touching a member.
    QPointer<QuorvexController> self(this);
    // Remembered before the first await. If the user signs out or switches session meanwhile, the
    // number differs at the end and the closing steps are skipped.
    const quint64 generation = m_core.sessionGeneration;
    // A counter and not a flag, because loads may overlap, for example a refresh during the reload
    // after a save. With two running it goes 2, 1, 0, so the first to finish does not end the
    // loading state of the other.
    ++m_admin.hubLoadsRunning;
    _notify(Area::Admin);
    // Both roles are read once, before any request starts, so all the kinds are judged by the same
    // answer even if the session changes while the lists are loading.
    const bool admin = isAdminUser();
    const bool superAdmin = isSuperAdminUser();

    // Each list is replaced as soon as its own answer arrives; a failed one keeps its list.
    std::vector<QCoro::Task<void>> loads;
    // Captures by reference, which holds because it runs only inside the std::apply call below,
    // before this coroutine first suspends. What has to live longer, the replace callback, takes
    // its own copies.
    const auto start = [&](const auto& kind) {
        // The two tests are independent: the Admin lists depend on isAdminUser() alone and the
        // trunks on isSuperAdminUser() alone. A user with neither role loads just the extensions,
        // one with only the first loads ten lists.
        if ((kind.access == Access::Admin && !admin) || (kind.access == Access::SuperAdmin && !superAdmin))
            return;
        using Record = typename std::decay_t<decltype(kind)>::Record;
        // Runs when the answer arrives, long after start has returned, so it copies the member
        // pointer and does not refer to kind. The record type is fixed at compile time through
        // Record.
        auto replace = [this, list = kind.list](const std::vector<Json>& objects) {
            m_admin.*list = recordsFromObjects<Record>(objects);
            // Compiled only into the extension callback. The own features are brought in line
            // after the list is replaced and before anyone is notified, so listeners do not see
            // the new list next to the old features.
            if constexpr (std::is_same_v<Record, PbxExtension>) {
                _syncOwnExtensionFeatures();
                // The placeholder snapshot counts the extensions held.
                if (!m_liveOps.liveOps) {
                    // One notification covers both areas, and the return keeps the Admin area from
                    // being announced a second time.
                    _notify({Area::Admin, Area::LiveOps});
                    return;
                }
            }
            _notify(Area::Admin);
        };
        // A QCoro task begins running when it is called, so this line already sends the request.
        // Keeping the task in the vector is what lets the function wait for it later.
        loads.push_back(_fetchListEndpoint(collection(kind), std::move(replace), true));
    };
    // The comma fold calls start from left to right, which is what makes the order of kHubKinds
    // the order of the requests. A new kind added to that tuple is loaded with no change here.
    std::apply([&](const auto&... kind) { (start(kind), ...); }, kHubKinds);
    // The requests are already under way, so waiting for them one after another takes about as
    // long as the slowest, not the sum. The waiting order does not delay a list: each is stored by
    // its own callback.
    for (auto& load : loads)
        co_await load;

    // A load of an ended session leaves the next session's flag and softphone alone.
    if (!self || generation != m_core.sessionGeneration)
        co_return;
    // Takes back the one this load added at the start. It must stay below the session check, or a
    // late load would lower a count that belongs to another session.
    --m_admin.hubLoadsRunning;
    _notify(Area::Admin);
    // The softphone registers again with what the new extension list holds; not awaited.
    _registerActiveSipExtension();
}

// The call starts the hub load at once; the pushed task gives the holder of the list something to
// wait on. The load picks its lists by role itself, so no check is needed here.
void QuorvexController::_startAdminRefreshReads(RefreshReads& reads) { reads.push_back(fetchPbxHubData()); }

// Sends one write, turns the reply into an outcome and, where due, reloads before returning, so a
// caller's message appears together with lists that already show the change. The write is taken by
// value because it must live in the coroutine's frame across the awaits.
QCoro::Task<rest::WriteOutcome> QuorvexController::_pbxSend(PbxWrite write)
{
    // Stays empty when the write carries no body, as with the deletes.
    QByteArray body;
    if (write.body)
        body = json::dump(*write.body);
    // Kept in a variable because it is needed twice, for sending and for judging the reply.
    const rest::Operation operation = _op(write.operation, 6s);
    // From here until the outcome is known, only locals are used: the controller may have gone
    // while the request was waiting.
    const rest::Reply reply = co_await rest::send(_session(), write.method, _url(write.path), operation, body);
    rest::WriteRule rule;
    rule.refused = write.refused;
    // Adds the status and the closing full stop: "Could not create extension" with status 409
    // becomes "Could not create extension (409)." Texts used with this flag must therefore end
    // without a full stop, and the others must bring their own.
    if (write.refusedNamesStatus)
        rule.refused += QStringLiteral(" (") + QString::number(reply.response.status) + QStringLiteral(").");
    rule.unreachable = kNotSaved;
    // Only at this point do refusal, unreachable server and success become separate results. The
    // refusal text is prepared beforehand whatever the reply was, because the rule needs it
    // complete.
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    // Reached means the answer belongs to this session, so the controller is still there.
    const bool reload = outcome.done() || (write.reloadAfterRefusal && reply.reached());
    // A null reload skips the step even after success. The first half of updateExtension uses
    // this, since its second half reloads for both.
    if (reload && write.reload) {
        // Calls whichever member the write names, so company creation can refresh other data than
        // the hub. After this await only outcome is read, which lies in the coroutine's frame and
        // not in the controller.
        QCoro::Task<void> reload = (this->*write.reload)();
        co_await reload;
    }
    co_return outcome;
}

// Reduces an outcome to the one text the user sees: the error if there is one, the success text if
// not, and an empty string for a dropped write. Callers that need to tell success from failure, or
// that have a second step, use _pbxSend directly.
QCoro::Task<QString> QuorvexController::_pbxWrite(PbxWrite write)
{
    // Copied out first, because the next line moves the whole write away.
    const QString success = write.success;
    const rest::WriteOutcome outcome = co_await _pbxSend(std::move(write));
    // Tested before the error and the success, so a dropped write gives no message at all. Callers
    // must take an empty string as nothing to show.
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;
    co_return success;
}

// ---- extensions ----

QCoro::Task<QString> QuorvexController::createExtension(QString tenantId, QString extensionNumber,
                                                        QString callerIdName, QString callerIdNumber,
                                                        QString sipPassword, QString voicemailPin,
                                                        QString recordingPolicy, QString forwardTo)
{
    // An extension created without a caller number presents its own: number 1001 with the field
    // left blank is sent with caller_id_number "1001". The update below has no such default and
    // sends a blank number as blank.
    if (callerIdNumber.isEmpty())
        callerIdNumber = extensionNumber;
    // Numbers to dial and PINs travel as text, so leading zeros survive: a voicemail PIN of 0042
    // does not become 42.
    Json body{{"tenant_id", s(tenantId)},           {"extension_number", s(extensionNumber)},
              {"caller_id_name", s(callerIdName)},  {"caller_id_number", s(callerIdNumber)},
              {"sip_password", s(sipPassword)},     {"voicemail_pin", s(voicemailPin)},
              {"recording_policy", s(recordingPolicy)}, {"forward_to", s(forwardTo)}};
    // This function is no coroutine itself; it hands on the task of _pbxWrite. That works because
    // all it needs has been copied or moved into the write, which the coroutine then owns, so the
    // parameters may end here. The other methods that return _pbxWrite directly rely on the same.
    return _pbxWrite({.method = "POST",
                      .path = collection(kExtensions),
                      .body = std::move(body),
                      .operation = "createExtension",
                      .success = QStringLiteral("Provisioned SIP Extension ") + extensionNumber
                          + QStringLiteral(" on FreeSWITCH!"),
                      .refused = QStringLiteral("Could not create extension"),
                      .refusedNamesStatus = true});
}

// Saves one form with two requests, the settings first and the call features second, because they
// have separate paths. The second is sent only after the first succeeded, and the returned text
// tells apart nothing saved, settings only, and both.
QCoro::Task<QString> QuorvexController::updateExtension(PbxExtension extension, QString callerIdName,
                                                        QString callerIdNumber, bool webrtcEnabled, QString status,
                                                        std::optional<QString> sipPassword,
                                                        std::optional<QString> voicemailPin, QString recordingPolicy,
                                                        QString forwardTo, bool dndEnabled)
{
    // Built once because both requests use it; the second appends "/features" to the already
    // encoded path.
    const QString path = item(kExtensions, extension.id);
    Json settings{{"caller_id_name", s(callerIdName)},
                  {"caller_id_number", s(callerIdNumber)},
                  {"webrtc_enabled", webrtcEnabled},
                  {"status", s(status)}};
    // Both absent and empty mean leave the password alone: the key is then left out of the body
    // and not sent as blank. The voicemail PIN below follows the same rule, so this method cannot
    // clear either of them.
    if (sipPassword && !sipPassword->isEmpty())
        settings["sip_password"] = s(*sipPassword);
    if (voicemailPin && !voicemailPin->isEmpty())
        settings["voicemail_pin"] = s(*voicemailPin);
    // Has no success text, since the final message is put together below, and no reload, since the
    // features request reloads once for both. Reloading here as well would fetch every hub list
    // twice for one save.
    PbxWrite first{.method = "PUT",
                   .path = path,
                   .body = std::move(settings),
                   .operation = "updateExtension",
                   .success = QString(),
                   .refused = QStringLiteral("Extension update failed"),
                   .refusedNamesStatus = true,
                   .reload = nullptr};
    // Sent through _pbxSend and not _pbxWrite, because the next step depends on whether this one
    // succeeded and a plain message would not tell.
    const rest::WriteOutcome saved = co_await _pbxSend(std::move(first));
    if (saved.dropped)
        co_return QString();
    // An error ends the save here: the features are not sent and no list is reloaded, so the hub
    // keeps what it held.
    if (saved.error)
        co_return *saved.error;

    // Shared start of both closing messages. For extension 1001 they read "Updated Ext 1001
    // settings on FreeSWITCH." or, after a refusal with status 500, "Updated Ext 1001 settings,
    // but its call features were not saved (500)."
    const QString updated = QStringLiteral("Updated Ext ") + extension.extensionNumber;
    // The three features are sent in full each time, so the caller must pass the current value of
    // one that did not change.
    PbxWrite features{.method = "PUT",
                      .path = path + QStringLiteral("/features"),
                      .body = Json{{"recording_policy", s(recordingPolicy)},
                                   {"forward_to", s(forwardTo)},
                                   {"dnd_enabled", dndEnabled}},
                      .operation = "updateExtension",
                      .success = QString(),
                      .refused = updated + QStringLiteral(" settings, but its call features were not saved"),
                      .refusedNamesStatus = true,
                      // The settings were saved either way: the hub shows what the service holds now.
                      .reloadAfterRefusal = true};
    // Returns after the reload, which runs on success and also on a refusal, but not when no reply
    // was reached.
    const rest::WriteOutcome featuresSaved = co_await _pbxSend(std::move(features));
    if (featuresSaved.dropped)
        co_return QString();
    if (featuresSaved.error)
        co_return *featuresSaved.error;
    co_return updated + QStringLiteral(" settings on FreeSWITCH.");
}

// Only the id is needed, and item() encodes it, so a slash inside an id cannot reach into another
// path. The list loses the entry through the reload and not by a local removal, which is how all
// the deletes here work.
QCoro::Task<QString> QuorvexController::deleteExtension(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kExtensions, id),
                      .operation = "deleteExtension",
                      .success = QStringLiteral("Deleted SIP extension."),
                      .refused = QStringLiteral("Could not delete extension.")});
}

// ---- queues, ring groups, IVR menus ----

QCoro::Task<QString> QuorvexController::createQueue(QString tenantId, QString name, QString queueExtension,
                                                    QString strategy, int maxWaitSec, int slaTargetSec,
                                                    QStringList agents, QString overflowType, QString overflowTarget,
                                                    bool callbackEnabled, QStringList backupAgents,
                                                    int backupAfterSec)
{
    // Limits and times go as JSON numbers, the two agent lists as arrays. The backup agents and
    // their delay are sent even when there are none, as an empty array and the number given.
    Json body{{"tenant_id", s(tenantId)},         {"name", s(name)},
              {"queue_extension", s(queueExtension)}, {"strategy", s(strategy)},
              {"max_wait_sec", maxWaitSec},       {"sla_target_sec", slaTargetSec},
              {"agents", texts(agents)},          {"overflow_type", s(overflowType)},
              {"overflow_target", s(overflowTarget)}, {"callback_enabled", callbackEnabled},
              {"backup_agents", texts(backupAgents)}, {"backup_after_sec", backupAfterSec}};
    // For extension 8000 named Support the user reads "Created ACD Queue 8000 (Support)." Both
    // parts come from the request, not from the reply.
    return _pbxWrite({.method = "POST",
                      .path = collection(kQueues),
                      .body = std::move(body),
                      .operation = "createQueue",
                      .success = QStringLiteral("Created ACD Queue ") + queueExtension + QStringLiteral(" (") + name
                          + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create queue.")});
}

// Sends the full set of editable fields, so each argument must hold the current value if the user
// did not change it. Company, queue extension and SLA target are not part of an update; they are
// sent only at creation. Status is the reverse, sent only here.
QCoro::Task<QString> QuorvexController::updateQueue(QString id, QString name, QString strategy, int maxWaitSec,
                                                    QStringList agents, QString overflowType, QString overflowTarget,
                                                    bool callbackEnabled, QStringList backupAgents,
                                                    int backupAfterSec, QString status)
{
    Json body{{"name", s(name)},
              {"strategy", s(strategy)},
              {"max_wait_sec", maxWaitSec},
              {"agents", texts(agents)},
              {"overflow_type", s(overflowType)},
              {"overflow_target", s(overflowTarget)},
              {"callback_enabled", callbackEnabled},
              {"backup_agents", texts(backupAgents)},
              {"backup_after_sec", backupAfterSec},
              {"status", s(status)}};
    return _pbxWrite({.method = "PUT",
                      .path = item(kQueues, id),
                      .body = std::move(body),
                      .operation = "updateQueue",
                      .success = QStringLiteral("Updated Queue ") + quoted(name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Queue update failed.")});
}

// A refusal leaves the held queue list untouched, since the reload follows a success only.
QCoro::Task<QString> QuorvexController::deleteQueue(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kQueues, id),
                      .operation = "deleteQueue",
                      .success = QStringLiteral("Deleted call queue."),
                      .refused = QStringLiteral("Could not delete queue.")});
}

QCoro::Task<QString> QuorvexController::createRingGroup(QString tenantId, QString name, QString groupExtension,
                                                        QString strategy, QStringList members, int ringTimeout,
                                                        QString fallbackType, QString fallbackTarget)
{
    // The fallback type and target belong together and are sent as given, without a check that
    // they match.
    Json body{{"tenant_id", s(tenantId)},     {"name", s(name)},
              {"group_extension", s(groupExtension)}, {"strategy", s(strategy)},
              {"members", texts(members)},    {"ring_timeout", ringTimeout},
              {"fallback_type", s(fallbackType)}, {"fallback_target", s(fallbackTarget)}};
    return _pbxWrite({.method = "POST",
                      .path = collection(kRingGroups),
                      .body = std::move(body),
                      .operation = "createRingGroup",
                      .success = QStringLiteral("Created Ring Group ") + groupExtension + QStringLiteral(" (") + name
                          + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create ring group.")});
}

// Of the group passed in, only the id is used; the new values come from the other arguments.
// Changing a field of the record before the call therefore has no effect on what is sent.
QCoro::Task<QString> QuorvexController::updateRingGroup(PbxRingGroup group, QString name, QString strategy,
                                                        QStringList members, int ringTimeout, QString fallbackType,
                                                        QString fallbackTarget)
{
    Json body{{"name", s(name)},
              {"strategy", s(strategy)},
              {"members", texts(members)},
              {"ring_timeout", ringTimeout},
              {"fallback_type", s(fallbackType)},
              {"fallback_target", s(fallbackTarget)}};
    return _pbxWrite({.method = "PUT",
                      .path = item(kRingGroups, group.id),
                      .body = std::move(body),
                      .operation = "updateRingGroup",
                      .success = QStringLiteral("Updated Ring Group ") + quoted(name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Ring group update failed.")});
}

// Deletes the group alone; nothing in this call touches the extensions that are its members.
QCoro::Task<QString> QuorvexController::deleteRingGroup(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kRingGroups, id),
                      .operation = "deleteRingGroup",
                      .success = QStringLiteral("Deleted ring group."),
                      .refused = QStringLiteral("Could not delete ring group.")});
}

QCoro::Task<QString> QuorvexController::createIvr(QString tenantId, QString name, QString greetingAudioPath,
                                                  int timeout, TextMap keys)
{
    // The keys are converted without an existing menu to merge with, because a new one has no
    // stored entries yet. updateIvr passes them in addition.
    Json body{{"tenant_id", s(tenantId)},
              {"name", s(name)},
              {"greeting_audio_path", s(greetingAudioPath)},
              {"timeout", timeout},
              {"digit_actions", PbxIvr::actionsForServer(keys)}};
    return _pbxWrite({.method = "POST",
                      .path = collection(kIvrs),
                      .body = std::move(body),
                      .operation = "createIvr",
                      .success = QStringLiteral("Created IVR Menu ") + quoted(name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create IVR.")});
}

// Needs the hub's menu list as well as the edited values, so the result depends on what the last
// load brought. The lookup and the body are finished before the request starts, so a reload
// running at the same time cannot change them midway.
QCoro::Task<QString> QuorvexController::updateIvr(QString id, QString name, QString greetingAudioPath, int timeout,
                                                  QString status, TextMap keys)
{
    // The stored menu's own entries go back with the edited keys.
    Json existing = Json::object();
    // std::as_const keeps the loop from detaching the shared QList, which would copy it just for
    // reading.
    for (const PbxIvr& ivr : std::as_const(m_admin.ivrs))
        if (ivr.id == id) {
            // Copied as received. If no held menu has this id, existing stays an empty object and
            // only the edited keys go into the conversion, as for a new menu.
            existing = ivr.digitActions;
            break;
        }
    Json body{{"name", s(name)},
              {"greeting_audio_path", s(greetingAudioPath)},
              {"timeout", timeout},
              {"status", s(status)},
              {"digit_actions", PbxIvr::actionsForServer(keys, existing)}};
    return _pbxWrite({.method = "PUT",
                      .path = item(kIvrs, id),
                      .body = std::move(body),
                      .operation = "updateIvr",
                      .success = QStringLiteral("Updated IVR ") + quoted(name) + QLatin1Char('.'),
                      .refused = QStringLiteral("IVR update failed.")});
}

QCoro::Task<QString> QuorvexController::deleteIvr(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kIvrs, id),
                      .operation = "deleteIvr",
                      .success = QStringLiteral("Deleted IVR menu."),
                      .refused = QStringLiteral("Could not delete IVR.")});
}

// ---- phone numbers, conference rooms ----

QCoro::Task<QString> QuorvexController::createDid(QString tenantId, QString phoneNumber, QString countryCode,
                                                  QString routingType, QString routingTargetLabel,
                                                  double monthlyRental, std::optional<double> inboundRatePerMin)
{
    // The target is sent by its label and not by an id, so the text must be one the service can
    // resolve.
    Json body{{"tenant_id", s(tenantId)},         {"phone_number", s(phoneNumber)},
              {"country_code", s(countryCode)},   {"routing_type", s(routingType)},
              {"routing_target_label", s(routingTargetLabel)}, {"monthly_rental", monthlyRental}};
    // Only the super administrator prices inbound minutes.
    if (isSuperAdminUser() && inboundRatePerMin)
        body["inbound_rate_per_min"] = *inboundRatePerMin;
    // For other users a given inbound rate has been left out of the body by now, without a
    // message; the success text speaks only of the number and its target.
    return _pbxWrite({.method = "POST",
                      .path = collection(kDids),
                      .body = std::move(body),
                      .operation = "createDid",
                      .success = QStringLiteral("Assigned Inbound DID ") + phoneNumber + QStringLiteral(" → ")
                          + routingTargetLabel + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create DID.")});
}

// A partial update: an absent routing type or label leaves its key out, while status is sent every
// time. From the record only the id and, for the message, the phone number are used.
QCoro::Task<QString> QuorvexController::updateDid(PbxDid did, std::optional<QString> routingType,
                                                  std::optional<QString> routingTargetLabel, QString status,
                                                  std::optional<double> inboundRatePerMin)
{
    Json body = Json::object();
    // Presence decides here, not content: an empty string that is set is still sent. That differs
    // from the passwords in updateExtension, where empty counts as absent.
    if (routingType)
        body["routing_type"] = s(*routingType);
    if (routingTargetLabel)
        body["routing_target_label"] = s(*routingTargetLabel);
    body["status"] = s(status);
    // The same role rule as at creation. A rate of 0 is a set value and is sent as 0; only an
    // absent one is left out.
    if (isSuperAdminUser() && inboundRatePerMin)
        body["inbound_rate_per_min"] = *inboundRatePerMin;
    return _pbxWrite({.method = "PUT",
                      .path = item(kDids, did.id),
                      .body = std::move(body),
                      .operation = "updateDid",
                      .success = QStringLiteral("Updated DID ") + did.phoneNumber + QStringLiteral(" routing."),
                      .refused = QStringLiteral("DID update failed.")});
}

// The id is the record's own, not the phone number, so callers must take it from the loaded list.
QCoro::Task<QString> QuorvexController::deleteDid(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kDids, id),
                      .operation = "deleteDid",
                      .success = QStringLiteral("Removed inbound DID."),
                      .refused = QStringLiteral("Could not delete DID.")});
}

QCoro::Task<QString> QuorvexController::createConference(QString tenantId, QString name, QString roomNumber,
                                                         QString memberPin, QString moderatorPin,
                                                         bool recordConference, int maxMembers)
{
    // The PINs go as text so that one like 0815 keeps its zero, while max_members goes as a
    // number.
    Json body{{"tenant_id", s(tenantId)},   {"name", s(name)},
              {"room_number", s(roomNumber)}, {"member_pin", s(memberPin)},
              {"moderator_pin", s(moderatorPin)}, {"record_conference", recordConference},
              {"max_members", maxMembers}};
    return _pbxWrite({.method = "POST",
                      .path = collection(kConferences),
                      .body = std::move(body),
                      .operation = "createConference",
                      .success = QStringLiteral("Created Conference Bridge ") + roomNumber + QStringLiteral(" (")
                          + name + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create conference.")});
}

// The room number is not sent, so an update cannot move a conference to another room. Both PINs
// are sent each time; passing an empty one sends an empty one and does not mean unchanged.
QCoro::Task<QString> QuorvexController::updateConference(PbxConference conference, QString name, QString memberPin,
                                                         QString moderatorPin, bool recordConference, int maxMembers,
                                                         QString status)
{
    Json body{{"name", s(name)},
              {"member_pin", s(memberPin)},
              {"moderator_pin", s(moderatorPin)},
              {"record_conference", recordConference},
              {"max_members", maxMembers},
              {"status", s(status)}};
    return _pbxWrite({.method = "PUT",
                      .path = item(kConferences, conference.id),
                      .body = std::move(body),
                      .operation = "updateConference",
                      .success = QStringLiteral("Updated Conference ") + quoted(name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Conference update failed.")});
}

// Like the other deletes it sends no body, and the refusal text carries its own full stop because
// no status is added.
QCoro::Task<QString> QuorvexController::deleteConference(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kConferences, id),
                      .operation = "deleteConference",
                      .success = QStringLiteral("Deleted conference bridge."),
                      .refused = QStringLiteral("Could not delete conference.")});
}

// ---- time conditions, recordings ----

QCoro::Task<QString> QuorvexController::createTimeCondition(QString tenantId, QString name, QString timezone,
                                                            QString businessHours, QString openDestType,
                                                            QString openDestTarget, QString closedDestType,
                                                            QString closedDestTarget, bool holidayMode)
{
    // The open and closed destinations are two independent pairs of type and target. Holiday mode
    // is the one field that can be changed after creation here, through
    // toggleTimeConditionHoliday.
    Json body{{"tenant_id", s(tenantId)},           {"name", s(name)},
              {"timezone", s(timezone)},            {"business_hours", s(businessHours)},
              {"open_dest_type", s(openDestType)},  {"open_dest_target", s(openDestTarget)},
              {"closed_dest_type", s(closedDestType)}, {"closed_dest_target", s(closedDestTarget)},
              {"holiday_mode", holidayMode}};
    return _pbxWrite({.method = "POST",
                      .path = collection(kTimeConditions),
                      .body = std::move(body),
                      .operation = "createTimeCondition",
                      .success = QStringLiteral("Created Time Condition ") + quoted(name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create time condition.")});
}

// Removes the condition by id without first looking at whether a phone number still routes to it.
QCoro::Task<QString> QuorvexController::deleteTimeCondition(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kTimeConditions, id),
                      .operation = "deleteTimeCondition",
                      .success = QStringLiteral("Deleted time condition."),
                      .refused = QStringLiteral("Could not delete time condition.")});
}

// Takes the whole record because it needs the id for the path and the name for both messages. The
// wanted state is passed in and not worked out from the record, so a repeated call asks for the
// same state again and does not flip it back.
QCoro::Task<QString> QuorvexController::toggleTimeConditionHoliday(PbxTimeCondition condition, bool holidayMode)
{
    // Like every write: only what the service accepted shows, after the reload.
    const QString mode = holidayMode ? QStringLiteral("ON") : QStringLiteral("OFF");
    // Only the flag is sent, to a path of its own: id 7 gives "/api/time-conditions/7/holiday".
    // The refusal names the mode that was asked for, as in "Could not switch Holiday Mode ON for
    // Office."
    return _pbxWrite({.method = "PUT",
                      .path = item(kTimeConditions, condition.id) + QStringLiteral("/holiday"),
                      .body = Json{{"holiday_mode", holidayMode}},
                      .operation = "toggleTimeConditionHoliday",
                      .success = condition.name + QStringLiteral(": Holiday Mode ") + mode + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not switch Holiday Mode ") + mode + QStringLiteral(" for ")
                          + condition.name + QLatin1Char('.')});
}

QCoro::Task<QString> QuorvexController::createRecording(QString tenantId, QString name, QString category,
                                                        QString sourceType, QString textPrompt, QString audioUrl,
                                                        int durationSec)
{
    // Prompt text and audio address are both sent whatever the source type says, the unused one as
    // the caller left it. No audio data passes through here, only its address and its length in
    // seconds.
    Json body{{"tenant_id", s(tenantId)},   {"name", s(name)},       {"category", s(category)},
              {"source_type", s(sourceType)}, {"text_prompt", s(textPrompt)}, {"audio_url", s(audioUrl)},
              {"duration_sec", durationSec}};
    return _pbxWrite({.method = "POST",
                      .path = collection(kRecordings),
                      .body = std::move(body),
                      .operation = "createRecording",
                      .success = QStringLiteral("Added Recording / Prompt ") + quoted(name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create recording.")});
}

// Asks for the removal of the recording's entry by id. Menus that name an audio path are not
// looked at or changed.
QCoro::Task<QString> QuorvexController::deleteRecording(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kRecordings, id),
                      .operation = "deleteRecording",
                      .success = QStringLiteral("Deleted recording."),
                      .refused = QStringLiteral("Could not delete recording.")});
}

// ---- carrier trunks, blacklist, outbound routes ----

QCoro::Task<QString> QuorvexController::createCarrierTrunk(QString carrierName, QString host, int port,
                                                           QString transport, QString username, QString password,
                                                           QString prefix, bool registerRequired, QString fromDomain,
                                                           bool srtpEnabled)
{
    // A trunk belongs to the platform, not to a company: no tenant.
    Json body{{"carrier_name", s(carrierName)}, {"host", s(host)},       {"port", port},
              {"transport", s(transport)},      {"username", s(username)}, {"password", s(password)},
              {"prefix", s(prefix)},            {"priority", 1},         {"register_required", registerRequired},
              {"from_domain", s(fromDomain)},   {"srtp_enabled", srtpEnabled}};
    // The message names the carrier, host and port, never the user name or password. The hub load
    // requests trunks only for a super administrator, so only such a user sees the new one appear
    // after the reload.
    return _pbxWrite({.method = "POST",
                      .path = collection(kCarrierTrunks),
                      .body = std::move(body),
                      .operation = "createCarrierTrunk",
                      .success = QStringLiteral("Added SIP Trunk ") + quoted(carrierName) + QStringLiteral(" (") + host
                          + QLatin1Char(':') + QString::number(port) + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not add carrier trunk.")});
}

// Whether routes still name this trunk as primary or backup is not checked before the request goes
// out.
QCoro::Task<QString> QuorvexController::deleteCarrierTrunk(QString id)
{
    return _pbxWrite({.method = "DELETE",
                      .path = item(kCarrierTrunks, id),
                      .operation = "deleteCarrierTrunk",
                      .success = QStringLiteral("Removed carrier trunk."),
                      .refused = QStringLiteral("Could not remove trunk.")});
}

QCoro::Task<QString> QuorvexController::createBlacklistEntry(QString tenantId, QString numberOrPrefix, QString reason,
                                                             QString direction)
{
    // The number or prefix is sent exactly as typed, with no cleaning of spaces or a leading plus,
    // so any normalising has to happen before the call.
    Json body{{"tenant_id", s(tenantId)},
              {"number_or_prefix", s(numberOrPrefix)},
              {"reason", s(reason)},
              {"direction", s(direction)}};
    // The text is shown only after the service accepted the rule, so "Blocked" is not announced
    // for one that was refused.
    return _pbxWrite({.method = "POST",
                      .path = collection(kBlacklist),
                      .body = std::move(body),
                      .operation = "createBlacklistEntry",
                      .success = QStringLiteral("Blocked ") + numberOrPrefix + QStringLiteral(" (") + direction
                          + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not add blacklist rule.")});
}

QCoro::Task<QString> QuorvexController::deleteBlacklistEntry(QString id)
{
    // A refused removal keeps the rule: the number is still blocked at the service.
    return _pbxWrite({.method = "DELETE",
                      .path = item(kBlacklist, id),
                      .operation = "deleteBlacklistEntry",
                      .success = QStringLiteral("Removed blacklist rule."),
                      .refused = QStringLiteral("Could not remove blacklist rule.")});
}

QCoro::Task<QString> QuorvexController::createOutboundRoute(QString tenantId, QString name, QString dialPrefix,
                                                            QString outboundCid, QString primaryTrunk,
                                                            QString backupTrunk, int stripDigits, QString prepend,
                                                            int priority, bool pinProtected)
{
    // Prefixes and digits to prepend are text, so "00" stays two zeros. The count of digits to
    // strip and the priority are numbers, and neither has its range checked here.
    Json body{{"tenant_id", s(tenantId)},       {"name", s(name)},
              {"dial_prefix", s(dialPrefix)},   {"outbound_cid", s(outboundCid)},
              {"primary_trunk", s(primaryTrunk)}, {"backup_trunk", s(backupTrunk)},
              {"strip_digits", stripDigits},    {"prepend", s(prepend)},
              {"priority", priority},           {"pin_protected", pinProtected}};
    // The dial prefix stands in brackets after the name; for a route without one the message ends
    // in empty brackets.
    return _pbxWrite({.method = "POST",
                      .path = collection(kOutboundRoutes),
                      .body = std::move(body),
                      .operation = "createOutboundRoute",
                      .success = QStringLiteral("Created Outbound Route ") + quoted(name) + QStringLiteral(" (")
                          + dialPrefix + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create outbound route.")});
}

// ---- companies, SIP passwords ----

QCoro::Task<QString> QuorvexController::createTenant(QString companyName, QString domain, QString subdomain,
                                                     QString billingType, double walletBalance, int maxExtensions,
                                                     int maxChannels)
{
    // A refusal is reported as one: no company appears that the service does not hold.
    Json body{{"company_name", s(companyName)}, {"domain", s(domain)},
              {"subdomain", s(subdomain)},      {"billing_type", s(billingType)},
              {"wallet_balance", walletBalance}, {"max_extensions", maxExtensions},
              {"max_channels", maxChannels},    {"currency", "USD"}};
    // Companies are not one of the hub's kinds, so the path is written out here and the reload is
    // the billing data and not the PBX lists. The refusal text has no full stop because the status
    // and the stop are added to it.
    return _pbxWrite({.method = "POST",
                      .path = QStringLiteral("/api/tenants"),
                      .body = std::move(body),
                      .operation = "createTenant",
                      .success = QStringLiteral("Created company ") + companyName + QStringLiteral(" (") + domain
                          + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create company"),
                      .refusedNamesStatus = true,
                      .reload = &QuorvexController::fetchBillingData});
}

// Makes the new password locally, stores it at the service and hands it back only when the service
// accepted it. It returns a structured result, not a text, because the caller must show the
// password apart from the message.
QCoro::Task<QuorvexController::PasswordReset> QuorvexController::resetExtensionPassword(PbxExtension extension)
{
    // Held in the coroutine's frame across the await, so the value returned at the end is the very
    // one that was sent.
    const QString password = generateStrongSipPassword();
    // Goes to the same path as updateExtension but carries only the password key, so no other
    // setting is sent along.
    PbxWrite write{.method = "PUT",
                   .path = item(kExtensions, extension.id),
                   .body = Json{{"sip_password", s(password)}},
                   .operation = "resetExtensionPassword",
                   .success = QString(),
                   .refused = QStringLiteral("Password reset failed.")};
    // The hub reload has finished by the time this returns after a success, and the softphone
    // registration it starts goes by the newly loaded extensions.
    const rest::WriteOutcome outcome = co_await _pbxSend(std::move(write));
    PasswordReset result;
    // A dropped write returns the result untouched, with no message, no password and ok never set.
    if (outcome.dropped)
        co_return result;
    // The password is deliberately not copied into the result here, so the user is not given one
    // that was not confirmed as stored.
    if (outcome.error) {
        result.message = *outcome.error;
        co_return result;
    }
    // The message names the extension but not the password, so it can be shown or kept in places
    // where the password should not appear.
    result.message = QStringLiteral("Reset SIP password for Ext ") + extension.extensionNumber + QLatin1Char('.');
    result.ok = true;
    result.password = password;
    co_return result;
}

// Draws 14 characters evenly from 62, which gives about 83 bits. No kind of character is forced
// in, so a result without a digit or a symbol is possible.
QString QuorvexController::generateStrongSipPassword()
{
    // No I, O, l, 0 or 1: the password is read off a screen and typed into a desk phone.
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#$%";
    // Leaves out the terminating zero of the literal. The assertion below ties the count to the
    // explanation of the limit, so editing the alphabet makes the build stop until both are looked
    // at again.
    constexpr quint64 size = sizeof(kAlphabet) - 1;
    static_assert(size == 62);
    // Draws at or above the largest multiple of 62 below 2^32 are drawn again, so every
    // character is equally likely.
    constexpr quint64 limit = (quint64(1) << 32) / size * size;
    // Grows only by accepted draws, so a rejected one costs another turn of the loop and not a
    // character.
    QString password;
    while (password.size() < 14) {
        // system() draws from the operating system's secure random source. The seeded global
        // generator would not do for a password.
        const quint32 draw = QRandomGenerator::system()->generate();
        // The limit is 69273666 * 62 = 4294967292, so just the four highest draws are thrown away.
        // Without the test, A to D would come up slightly more often. An accepted draw of 64
        // leaves 2 and gives C.
        if (draw < limit)
            password.append(QLatin1Char(kAlphabet[draw % size]));
    }
    return password;
}

// Suggests a number one above the highest in use for the company, from the extensions last loaded.
// It reserves nothing, so two administrators may be offered the same one, and gaps are not filled:
// 1001 and 1005 lead to 1006.
QString QuorvexController::_nextExtensionNumber(const QString& tenantId) const
{
    // The floor of the search: with no extensions held, or none that count, the first suggestion
    // is 1001.
    qint64 highest = 1000;
    for (const PbxExtension& extension : m_admin.extensions) {
        // Another company's numbers do not count; with no company, only numbers without one do.
        if (!extension.tenantId.isEmpty() && extension.tenantId != tenantId)
            continue;
        // Set to false by toLongLong for text that is not a whole number, such as "10a" or an
        // empty string, and such entries are passed over. Spaces around the digits are trimmed
        // first and do no harm.
        bool readable = false;
        const qint64 number = extension.extensionNumber.trimmed().toLongLong(&readable);
        // Numbers from 9000 upward are ignored so that a single high one does not pull the
        // suggestion up: 1001, 1005 and 9001 still give 1006. Numbers up to 1000 cannot lower the
        // floor.
        if (readable && number > highest && number < 9000)
            highest = number;
    }
    // The result lies between 1001 and 9000, since the highest number that counts is 8999.
    return QString::number(highest + 1);
}

} // namespace quorvex
