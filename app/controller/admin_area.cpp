// PBX administration: the hub's eleven lists and their writes, company creation and the
// extension password reset.
//
// The eleven kinds share one shape: a collection path that lists and creates, an item path
// (collection + "/" + id) that updates and deletes, a list in AdminState and a record type.
// The hub load walks the table; every write is a few lines over `pbxSend`, which sends
// through the one REST reply path and, on success, reloads before it answers.

#include "controller/admin_area.h"

#include "controller/billing_area.h"
#include "controller/controller_context.h"
#include "controller/liveops_area.h"

#include "models/input_rules.h"
#include "services/rest_path.h"

#include <QPointer>
#include <QRandomGenerator>

#include <bit>
#include <tuple>
#include <type_traits>

namespace quorvex {

using namespace std::chrono_literals;

namespace {


// Who may load a list. The hub load compares it with the rights of the signed-in user before it
// starts a read; a list the user has no right to is neither requested nor changed.
enum class Access { Everyone, Admin, SuperAdmin };

// One row of the table of lists. The record type is a template argument, so rows of different
// records have different types and are gathered in a tuple, where an array could not hold them.
template <class T>
struct PbxKind {
    using Record = T;
    // Starts with a slash and must not end with one: item() adds the slash before the id, and a
    // trailing slash here would make hasEmptySegment refuse each create on this path.
    const char* path;
    // A pointer to member: the row holds no data itself, it only tells which list of the area's
    // own state to replace.
    QList<T> AdminState::*list;
    Access access; // who loads the list
    // Has to be a single bit. It marks the list in the tooLarge flags, and its bit position picks
    // the list's entry in m_listReads.
    PbxList slot;
};

// The one row loaded for any user. A new extension list also reaches beyond the hub: it updates
// the user's own extension features and can change the live operations placeholder.
constexpr PbxKind<PbxExtension> kExtensions{"/api/extensions", &AdminState::extensions, Access::Everyone,
                                            PbxList::Extensions};
constexpr PbxKind<PbxQueue> kQueues{"/api/queues", &AdminState::queues, Access::Admin, PbxList::Queues};
constexpr PbxKind<PbxDid> kDids{"/api/dids", &AdminState::dids, Access::Admin, PbxList::Dids};
constexpr PbxKind<PbxRingGroup> kRingGroups{"/api/ring-groups", &AdminState::ringGroups, Access::Admin,
                                            PbxList::RingGroups};
constexpr PbxKind<PbxIvr> kIvrs{"/api/ivrs", &AdminState::ivrs, Access::Admin, PbxList::Ivrs};
constexpr PbxKind<PbxConference> kConferences{"/api/conferences", &AdminState::conferences, Access::Admin,
                                              PbxList::Conferences};
constexpr PbxKind<PbxRecording> kRecordings{"/api/recordings", &AdminState::recordings, Access::Admin,
                                            PbxList::Recordings};
constexpr PbxKind<PbxTimeCondition> kTimeConditions{"/api/time-conditions", &AdminState::timeConditions,
                                                    Access::Admin, PbxList::TimeConditions};
constexpr PbxKind<PbxOutboundRoute> kOutboundRoutes{"/api/outbound-routes", &AdminState::outboundRoutes,
                                                    Access::Admin, PbxList::OutboundRoutes};
constexpr PbxKind<PbxBlacklistItem> kBlacklist{"/api/blacklist", &AdminState::blacklistItems, Access::Admin,
                                               PbxList::Blacklist};
// Loaded for a super administrator only; for anybody else a reload after a write leaves this list
// as it was.
constexpr PbxKind<PbxCarrierTrunk> kCarrierTrunks{"/api/carrier-trunks", &AdminState::carrierTrunks,
                                                  Access::SuperAdmin, PbxList::CarrierTrunks};

// One list of the hub load: read (on a worker when large), then handed to `take` here, unless
// the session ended meanwhile.
template <class Record>
QCoro::Task<void> readKind(ControllerContext& context, QString path, rest::NewestRead* order,
                           std::function<void(rest::Read<QList<Record>>)> take)
{
    // The path and `take` are held by value in this coroutine while the read is out; the context
    // and `order` are not, so both must outlive it. When there is neither a value nor the tooLarge
    // mark, `take` is not called, and the list and its mark both stay as they were.
    rest::Read<QList<Record>> read = co_await context.fetchList<Record>(std::move(path), true, order);
    if (read.value || read.tooLarge)
        take(std::move(read));
}

// In the order the hub load starts them.
constexpr std::tuple kHubKinds{kExtensions,  kQueues,     kDids,           kRingGroups,
                               kIvrs,        kConferences, kRecordings,    kTimeConditions,
                               kOutboundRoutes, kBlacklist, kCarrierTrunks};

template <class T>
QString collection(const PbxKind<T>& kind)
{
    return QString::fromLatin1(kind.path);
}

// Ids go into the path as one encoded segment.
template <class T>
QString item(const PbxKind<T>& kind, const QString& id)
{
    // For the queues, id "42" gives "/api/queues/42". An empty id gives "/api/queues/", which is
    // built here without complaint and refused later by pbxSend.
    return collection(kind) + QLatin1Char('/') + rest::pathSegment(id);
}

// Converts to UTF-8, so names outside ASCII keep their characters in the request body.
std::string s(const QString& text) { return text.toStdString(); }

// Starts from an explicit array, so an empty list goes out as an empty array.
Json texts(const QStringList& list)
{
    Json array = Json::array();
    for (const QString& text : list)
        array.push_back(s(text));
    return array;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// An empty id leaves an empty segment ("/api/extensions/", ".../holiday" after "//"): the
// collection itself, or another endpoint, which a DELETE or PUT must never reach.
bool hasEmptySegment(const QString& path)
{
    // The first test catches an empty id at the end of a path, the second an empty id with
    // something behind it, such as "/api/extensions//features". A plain collection path passes
    // both, so creates are not held up.
    return path.endsWith(QLatin1Char('/')) || path.contains(QLatin1String("//"));
}

// The queue's times as the queue sheet checks them; the answer goal only goes with a new queue.
QString queueProblem(const PbxQueueDraft& draft, bool creating)
{
    using namespace input_rules;
    // Checks run in a fixed order and only the first failure is reported. An empty text means
    // there is no problem, which is what PbxWrite::problem expects.
    if (!kLongestWaitSec.holds(draft.maxWaitSec))
        return kLongestWaitProblem;
    if (!kSeconds.holds(draft.backupAfterSec))
        return kBackupDelayProblem;
    // updateQueue does not send the answer goal, so a value out of range in its draft must not
    // block the update.
    if (creating && !kSeconds.holds(draft.slaTargetSec))
        return kAnswerGoalProblem;
    return {};
}

// Gives an empty text when the ring time is in range, otherwise the sentence to show. Used for
// both creating and updating, since both send the ring time.
QString ringGroupProblem(const PbxRingGroupDraft& draft)
{
    return input_rules::kRingTimeSec.holds(draft.ringTimeout) ? QString() : input_rules::kRingTimeProblem;
}

} // namespace

// The context is kept by reference, so it has to outlive the area and the reads and writes it
// starts.
AdminArea::AdminArea(ControllerContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
}

// Reads the lists the user may see, all at the same time, and ends when the last one is in. It
// reports no result: a list that could not be read simply keeps its content. Loads may overlap, as
// a refresh and each write with a hub reload start their own.
QCoro::Task<void> AdminArea::fetchPbxHubData()
{
    // The area can be deleted while the reads are out, so this function checks the pointer after
    // its last await, before it touches a member again.
    QPointer<AdminArea> self(this);
    // Taken before the first read and compared after the last one: a different number then means
    // that the session this load worked for is over.
    const quint64 generation = m_context.sessionGeneration();
    // A count and not a flag, because loads can overlap. With two of them running it is 2, and the
    // first to finish leaves it at 1, so the hub still counts as loading.
    ++m_state.hubLoadsRunning;
    m_context.notify(ControllerArea::Admin);
    const bool admin = m_context.isAdminUser();
    const bool superAdmin = m_context.isSuperAdminUser();

    // Each list is replaced as soon as its own answer is read; a failed one keeps its list,
    // and one too large to read keeps it too, marked so that the hub says so.
    std::vector<QCoro::Task<void>> loads;
    const auto start = [&](const auto& kind) {
        // Each level looks at its own right only: a list for Admin depends on isAdminUser alone,
        // so a super administrator gets those lists only if isAdminUser holds for them too.
        if ((kind.access == Access::Admin && !admin) || (kind.access == Access::SuperAdmin && !superAdmin))
            return;
        using Record = typename std::decay_t<decltype(kind)>::Record;
        // Runs once this list's answer is in, possibly long before the others. It holds copies of
        // the row's list pointer and slot besides `this`, and none of this function's locals,
        // because it is moved into the read's coroutine and called from there.
        std::function<void(rest::Read<QList<Record>>)> replace = [this, list = kind.list,
                                                                  slot = kind.slot](rest::Read<QList<Record>> read) {
            // Written with each answer that arrives here, in both directions: a list that was too
            // large before and can be read now loses its mark.
            m_state.tooLarge.setFlag(slot, read.tooLarge);
            // Without a value the read can only have been too large, since readKind lets nothing
            // else through. The list stays, but the hub is told because the mark may have changed.
            if (!read.value) {
                m_context.notify(ControllerArea::Admin);
                return;
            }
            // The new list is put in place first, and the old one goes to worker::release instead
            // of being destroyed by the assignment.
            worker::release(std::exchange(m_state.*list, std::move(*read.value)));
            // Compiled only for the extension row. The new list is already in m_state at this
            // point, which the calls below need in order to work with the new extensions.
            if constexpr (std::is_same_v<Record, PbxExtension>) {
                m_context._syncOwnExtensionFeatures();
                // The placeholder snapshot counts the extensions held.
                if (!m_context.liveOps()->heldSnapshot()) {
                    // Both areas go out in one call, and the return keeps the Admin area from
                    // being announced a second time below.
                    m_context.notify({ControllerArea::Admin, ControllerArea::LiveOps});
                    return;
                }
            }
            m_context.notify(ControllerArea::Admin);
        };
        // Turns the slot's single bit into an index: a slot with the value 8 has three zero bits
        // below its one, so it uses entry 3. Overlapping loads pass the same entry for the same
        // list, which ties their reads together.
        rest::NewestRead* order = &m_listReads[std::size_t(std::countr_zero(unsigned(kind.slot)))];
        // A QCoro task runs up to its first suspension as soon as it is created, so this line
        // already starts the read. The vector keeps the task until it is awaited.
        loads.push_back(readKind<Record>(m_context, collection(kind), order, std::move(replace)));
    };
    // Calls start() for each row from left to right. A row added to kHubKinds is loaded without a
    // change here, as long as its slot has an entry in m_listReads.
    std::apply([&](const auto&... kind) { (start(kind), ...); }, kHubKinds);
    // The reads are already running, so awaiting them in turn does not put them in sequence. The
    // loop ends with the slowest one, and each list has been replaced by its own callback before
    // that.
    for (auto& load : loads)
        co_await load;

    // A load of an ended session leaves the next session's flag and softphone alone.
    if (!self || generation != m_context.sessionGeneration())
        co_return;
    // Takes back this load's own increment. The early return above skips it on purpose, since the
    // count then belongs to a later session or to an area that is gone.
    --m_state.hubLoadsRunning;
    m_context.notify(ControllerArea::Admin);
    // The softphone registers again with what the new extension list holds; not awaited.
    m_context._registerActiveSipExtension();
}

// Adds the whole hub load as a single task. It is already running when it lands in the vector; the
// caller has to keep the vector until it has awaited it.
void AdminArea::startRefreshReads(std::vector<QCoro::Task<void>>& reads) { reads.push_back(fetchPbxHubData()); }

// Reads still out are not cancelled here. fetchPbxHubData notices by the session generation that
// its session is over and leaves the fresh state alone.
void AdminArea::endSession()
{
    m_state.endSession();
}

// Carries one write from check to answer: refuse what must not be sent, send, judge the reply,
// reload, note the failure. The write is taken by value so that its path, body and texts live as
// long as the coroutine. The outcome is done, has an error text, or is dropped, in which case
// callers return an empty answer.
QCoro::Task<rest::WriteOutcome> AdminArea::pbxSend(PbxWrite write)
{
    // The value problem was worked out by the caller while it built the write; the empty segment
    // is found here from the finished path. Either one ends the write without a request and
    // without a reload.
    if (!write.problem.isEmpty() || hasEmptySegment(write.path)) {
        // Refused here, before any request: an empty id in the operation's own words, a value
        // out of its range with what the form would say of it.
        rest::WriteOutcome refused;
        refused.error = write.refused;
        // A text that is to name a status is written without its full stop. No request means no
        // status, so "Extension update failed" only gets the full stop: "Extension update failed."
        if (write.refusedNamesStatus)
            refused.error = write.refused + QLatin1Char('.');
        // With an empty id the operation's general text stands, even if a value is out of range
        // too. The problem text replaces it only when the path is complete.
        if (!hasEmptySegment(write.path))
            refused.error = write.problem;
        // Noted just like a refusal by the service, so whoever looks at the last failure need not
        // know where the write was stopped.
        m_writeFailure = refused.error;
        co_return refused;
    }
    QByteArray body;
    // A write without a body, such as a delete, sends an empty byte array.
    if (write.body)
        body = json::dump(*write.body);
    const rest::Operation operation = op(write.operation, 6s);
    const rest::Reply reply =
        co_await rest::send(m_context.restSession(), write.method, m_context.serviceUrl(write.path), operation, body);
    rest::WriteRule rule;
    rule.refused = write.refused;
    // Completes the unfinished text with the status: "Could not create extension" and status 409
    // become "Could not create extension (409)."
    if (write.refusedNamesStatus)
        rule.refused += QStringLiteral(" (") + QString::number(reply.response.status) + QStringLiteral(").");
    rule.unreachable = kNotSavedUnreachable;
    rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    // Reached means the answer belongs to this session, so the controller is still there.
    const bool reload = outcome.done() || (write.reloadAfterRefusal && reply.reached());
    // Reloading before the answer means that the caller finds the lists already renewed when it
    // shows its message. The reload has no result of its own, so a list that fails to load does
    // not turn a saved write into a failed one.
    if (reload && write.reload != Reload::None) {
        QPointer<AdminArea> self(this);
        // The hub reload reads all lists the user may see, not only the one written. Companies are
        // not among the hub's lists, so createTenant asks for the billing reload instead.
        if (write.reload == Reload::Hub) {
            QCoro::Task<void> hub = fetchPbxHubData();
            co_await hub;
        } else {
            QCoro::Task<void> billing = m_context.billing()->fetchBillingData();
            co_await billing;
        }
        // The controller may have gone while the reload was out.
        if (!self) {
            // The write may well have been saved; dropped only says that nobody is left to answer.
            // Returning here also keeps the code below from touching m_writeFailure of a deleted
            // area.
            outcome.dropped = true;
            co_return outcome;
        }
    }
    // Set in the turn the answer goes back, so the caller's caller takes it in that turn too.
    if (!outcome.dropped)
        m_writeFailure = outcome.error;
    co_return outcome;
}

// Wraps pbxSend for writes that need nothing but a sentence to show. Success and failure both come
// back as plain text, so a caller that must tell them apart needs m_writeFailure, which pbxSend
// has set by then.
QCoro::Task<QString> AdminArea::pbxWrite(PbxWrite write)
{
    // Copied out first, because the write is moved into pbxSend on the next line and its texts
    // must not be read after that.
    const QString success = write.success;
    const rest::WriteOutcome outcome = co_await pbxSend(std::move(write));
    // An empty text stands for no message at all: the answer no longer concerns anybody.
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;
    co_return success;
}

// ---- extensions ----

QCoro::Task<QString> AdminArea::createExtension(PbxExtensionDraft draft)
{
    // An empty caller number falls back to the extension's own: extension 1001 without one is
    // created with caller_id_number "1001". updateExtension has no such fallback and sends the
    // field as it stands.
    const QString callerIdNumber = draft.callerIdNumber.isEmpty() ? draft.extensionNumber : draft.callerIdNumber;
    // A password or PIN that was not given goes out as an empty string, whereas updateExtension
    // leaves the key out. The recording policy and forwarding travel in this one request; only an
    // update needs the separate features path for them.
    Json body{{"tenant_id", s(draft.tenantId)},
              {"extension_number", s(draft.extensionNumber)},
              {"caller_id_name", s(draft.callerIdName)},
              {"caller_id_number", s(callerIdNumber)},
              {"sip_password", s(draft.sipPassword.value_or(QString()))},
              {"voicemail_pin", s(draft.voicemailPin.value_or(QString()))},
              {"recording_policy", s(draft.recordingPolicy)},
              {"forward_to", s(draft.forwardTo)}};
    // This method is no coroutine itself; it hands on the task of pbxWrite. By then the write owns
    // its own copies of the texts, so nothing refers to the draft once this returns. The other
    // methods that just return pbxWrite work the same way.
    return pbxWrite({.method = "POST",
                      .path = collection(kExtensions),
                      .body = std::move(body),
                      .operation = "createExtension",
                      .success = QStringLiteral("Provisioned SIP Extension ") + draft.extensionNumber
                          + QStringLiteral(" on FreeSWITCH!"),
                      .refused = QStringLiteral("Could not create extension"),
                      .refusedNamesStatus = true});
}

// Saves in two requests, first the settings and then the call features, because the service takes
// them on different paths. The second is sent only after the first was accepted. There is no way
// back: if the features fail, the settings stay saved, and the message says so.
QCoro::Task<QString> AdminArea::updateExtension(PbxExtension extension, PbxExtensionDraft draft)
{
    const QString path = item(kExtensions, extension.id);
    Json settings{{"caller_id_name", s(draft.callerIdName)},
                  {"caller_id_number", s(draft.callerIdNumber)},
                  {"webrtc_enabled", draft.webrtcEnabled},
                  {"status", s(draft.status)}};
    // An empty password field means no change. The key is left out then, so that an edit of the
    // name, say, does not send an empty password; the voicemail PIN follows the same rule.
    if (draft.sipPassword && !draft.sipPassword->isEmpty())
        settings["sip_password"] = s(*draft.sipPassword);
    if (draft.voicemailPin && !draft.voicemailPin->isEmpty())
        settings["voicemail_pin"] = s(*draft.voicemailPin);
    // Does not reload, since the features write that follows does it for both. An empty id is
    // already refused here, so the features request is never tried with it.
    PbxWrite first{.method = "PUT",
                   .path = path,
                   .body = std::move(settings),
                   .operation = "updateExtension",
                   .success = QString(),
                   .refused = QStringLiteral("Extension update failed"),
                   .refusedNamesStatus = true,
                   .reload = Reload::None};
    const rest::WriteOutcome saved = co_await pbxSend(std::move(first));
    // In both cases the features are not sent: a dropped write has nobody to answer, and after a
    // refusal its text is the whole answer.
    if (saved.dropped)
        co_return QString();
    if (saved.error)
        co_return *saved.error;

    // The start of two sentences, the full success and the half success. For extension 1001 they
    // begin with "Updated Ext 1001 settings".
    const QString updated = QStringLiteral("Updated Ext ") + extension.extensionNumber;
    // If the service refuses with status 500, the answer reads "Updated Ext 1001 settings, but its
    // call features were not saved (500)." Both the path and the texts were fixed before the first
    // await, so a reload in between cannot change them.
    PbxWrite features{.method = "PUT",
                      .path = path + QStringLiteral("/features"),
                      .body = Json{{"recording_policy", s(draft.recordingPolicy)},
                                   {"forward_to", s(draft.forwardTo)},
                                   {"dnd_enabled", draft.dndEnabled}},
                      .operation = "updateExtension",
                      .success = QString(),
                      .refused = updated + QStringLiteral(" settings, but its call features were not saved"),
                      .refusedNamesStatus = true,
                      // The settings were saved either way: the hub shows what the service holds now.
                      .reloadAfterRefusal = true};
    const rest::WriteOutcome featuresSaved = co_await pbxSend(std::move(features));
    if (featuresSaved.dropped)
        co_return QString();
    // The reload has been made by now if the service answered at all; without an answer pbxSend
    // skips it, even with reloadAfterRefusal set.
    if (featuresSaved.error)
        co_return *featuresSaved.error;
    co_return updated + QStringLiteral(" settings on FreeSWITCH.");
}

// The list is not edited here. The extension goes from the hub when the reload brings a list
// without it, so a refused delete leaves it in view.
QCoro::Task<QString> AdminArea::deleteExtension(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kExtensions, id),
                      .operation = "deleteExtension",
                      .success = QStringLiteral("Deleted SIP extension."),
                      .refused = QStringLiteral("Could not delete extension.")});
}

// ---- queues, ring groups, IVR menus ----

QCoro::Task<QString> AdminArea::createQueue(PbxQueueDraft draft)
{
    // The company, the queue's extension number and the answer goal are sent only here;
    // updateQueue leaves them out, so they cannot be changed from an edit.
    Json body{{"tenant_id", s(draft.tenantId)},
              {"name", s(draft.name)},
              {"queue_extension", s(draft.queueExtension)},
              {"strategy", s(draft.strategy)},
              {"max_wait_sec", draft.maxWaitSec},
              {"sla_target_sec", draft.slaTargetSec},
              {"agents", texts(draft.agents)},
              {"overflow_type", s(draft.overflowType)},
              {"overflow_target", s(draft.overflowTarget)},
              {"callback_enabled", draft.callbackEnabled},
              {"backup_agents", texts(draft.backupAgents)},
              {"backup_after_sec", draft.backupAfterSec}};
    // The problem is worked out while the write is built, but nothing is stopped at this point:
    // pbxSend looks at it before it sends.
    return pbxWrite({.method = "POST",
                      .path = collection(kQueues),
                      .body = std::move(body),
                      .operation = "createQueue",
                      .success = QStringLiteral("Created ACD Queue ") + draft.queueExtension + QStringLiteral(" (")
                          + draft.name + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create queue."),
                      .problem = queueProblem(draft, true)});
}

// The draft is the same type as for a new queue, but not all of it counts here. A changed company,
// extension number or answer goal in it has no effect.
QCoro::Task<QString> AdminArea::updateQueue(QString id, PbxQueueDraft draft)
{
    // The agent lists are sent whole, so the draft has to hold all the agents that are to remain,
    // not just the new ones. The status goes only with an update.
    Json body{{"name", s(draft.name)},
              {"strategy", s(draft.strategy)},
              {"max_wait_sec", draft.maxWaitSec},
              {"agents", texts(draft.agents)},
              {"overflow_type", s(draft.overflowType)},
              {"overflow_target", s(draft.overflowTarget)},
              {"callback_enabled", draft.callbackEnabled},
              {"backup_agents", texts(draft.backupAgents)},
              {"backup_after_sec", draft.backupAfterSec},
              {"status", s(draft.status)}};
    return pbxWrite({.method = "PUT",
                      .path = item(kQueues, id),
                      .body = std::move(body),
                      .operation = "updateQueue",
                      .success = QStringLiteral("Updated Queue ") + quoted(draft.name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Queue update failed."),
                      .problem = queueProblem(draft, false)});
}

// An empty id would name the whole queue collection; pbxSend refuses it and answers with the
// `refused` text below.
QCoro::Task<QString> AdminArea::deleteQueue(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kQueues, id),
                      .operation = "deleteQueue",
                      .success = QStringLiteral("Deleted call queue."),
                      .refused = QStringLiteral("Could not delete queue.")});
}

QCoro::Task<QString> AdminArea::createRingGroup(PbxRingGroupDraft draft)
{
    // The company and the group's extension number are given here once; updateRingGroup does not
    // send them. Members go out as an array of texts, in the order of the draft.
    Json body{{"tenant_id", s(draft.tenantId)},
              {"name", s(draft.name)},
              {"group_extension", s(draft.groupExtension)},
              {"strategy", s(draft.strategy)},
              {"members", texts(draft.members)},
              {"ring_timeout", draft.ringTimeout},
              {"fallback_type", s(draft.fallbackType)},
              {"fallback_target", s(draft.fallbackTarget)}};
    return pbxWrite({.method = "POST",
                      .path = collection(kRingGroups),
                      .body = std::move(body),
                      .operation = "createRingGroup",
                      .success = QStringLiteral("Created Ring Group ") + draft.groupExtension + QStringLiteral(" (")
                          + draft.name + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create ring group."),
                      .problem = ringGroupProblem(draft)});
}

// Takes the whole group, but only its id is used. The values and the name in the message come from
// the draft, so a renamed group is reported under its new name.
QCoro::Task<QString> AdminArea::updateRingGroup(PbxRingGroup group, PbxRingGroupDraft draft)
{
    Json body{{"name", s(draft.name)},
              {"strategy", s(draft.strategy)},
              {"members", texts(draft.members)},
              {"ring_timeout", draft.ringTimeout},
              {"fallback_type", s(draft.fallbackType)},
              {"fallback_target", s(draft.fallbackTarget)}};
    // A ring time out of range is refused with the same sentence as on creation, before any
    // request.
    return pbxWrite({.method = "PUT",
                      .path = item(kRingGroups, group.id),
                      .body = std::move(body),
                      .operation = "updateRingGroup",
                      .success = QStringLiteral("Updated Ring Group ") + quoted(draft.name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Ring group update failed."),
                      .problem = ringGroupProblem(draft)});
}

QCoro::Task<QString> AdminArea::deleteRingGroup(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kRingGroups, id),
                      .operation = "deleteRingGroup",
                      .success = QStringLiteral("Deleted ring group."),
                      .refused = QStringLiteral("Could not delete ring group.")});
}

// The timeout is sent without a range check here, unlike the times of queues and ring groups; the
// service has the last word on it.
QCoro::Task<QString> AdminArea::createIvr(PbxIvrDraft draft)
{
    // A new menu has no earlier key actions, so the actions are made from the draft's keys alone.
    Json body{{"tenant_id", s(draft.tenantId)},
              {"name", s(draft.name)},
              {"greeting_audio_path", s(draft.greetingAudioPath)},
              {"timeout", draft.timeout},
              {"digit_actions", PbxIvr::actionsForServer(draft.keys)}};
    return pbxWrite({.method = "POST",
                      .path = collection(kIvrs),
                      .body = std::move(body),
                      .operation = "createIvr",
                      .success = QStringLiteral("Created IVR Menu ") + quoted(draft.name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create IVR.")});
}

// Needs the menu as the hub last loaded it: its stored digit actions are passed along with the
// draft's keys when the new actions are made.
QCoro::Task<QString> AdminArea::updateIvr(QString id, PbxIvrDraft draft)
{
    // Stays an empty object if the list does not hold the id; the update is still sent then, with
    // actions made from the keys alone.
    Json existing = Json::object();
    // as_const keeps the loop from detaching the implicitly shared list, which would copy it just
    // to read it.
    for (const PbxIvr& ivr : std::as_const(m_state.ivrs))
        if (ivr.id == id) {
            // Copied, so the body does not depend on the list, which the reload after the write
            // replaces.
            existing = ivr.digitActions;
            break;
        }
    Json body{{"name", s(draft.name)},
              {"greeting_audio_path", s(draft.greetingAudioPath)},
              {"timeout", draft.timeout},
              {"status", s(draft.status)},
              {"digit_actions", PbxIvr::actionsForServer(draft.keys, existing)}};
    return pbxWrite({.method = "PUT",
                      .path = item(kIvrs, id),
                      .body = std::move(body),
                      .operation = "updateIvr",
                      .success = QStringLiteral("Updated IVR ") + quoted(draft.name) + QLatin1Char('.'),
                      .refused = QStringLiteral("IVR update failed.")});
}

// Goes through the same check and reload as the other deletes, so the menu stays in the list until
// the service has confirmed.
QCoro::Task<QString> AdminArea::deleteIvr(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kIvrs, id),
                      .operation = "deleteIvr",
                      .success = QStringLiteral("Deleted IVR menu."),
                      .refused = QStringLiteral("Could not delete IVR.")});
}

// ---- phone numbers, conference rooms ----

QCoro::Task<QString> AdminArea::createDid(PbxDidDraft draft)
{
    // A target that was not given becomes an empty text, used alike in the body and in the
    // message.
    const QString routingTargetLabel = draft.routingTargetLabel.value_or(QString());
    // A routing type that was not given is sent as an empty text. An update treats the same gap
    // differently and leaves the key out.
    Json body{{"tenant_id", s(draft.tenantId)},
              {"phone_number", s(draft.phoneNumber)},
              {"country_code", s(draft.countryCode)},
              {"routing_type", s(draft.routingType.value_or(QString()))},
              {"routing_target_label", s(routingTargetLabel)},
              {"monthly_rental", draft.monthlyRental}};
    // Only the super administrator prices inbound minutes.
    if (m_context.isSuperAdminUser() && draft.inboundRatePerMin)
        body["inbound_rate_per_min"] = *draft.inboundRatePerMin;
    // The message shows number and target as the draft had them, not as the service stored them;
    // the reloaded list shows the latter.
    return pbxWrite({.method = "POST",
                      .path = collection(kDids),
                      .body = std::move(body),
                      .operation = "createDid",
                      .success = QStringLiteral("Assigned Inbound DID ") + draft.phoneNumber + QStringLiteral(" → ")
                          + routingTargetLabel + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create DID.")});
}

// Sends only what the draft sets, apart from the status, which always goes. Number, country and
// monthly rental are not sent, even if the draft carries other values.
QCoro::Task<QString> AdminArea::updateDid(PbxDid did, PbxDidDraft draft)
{
    Json body = Json::object();
    // Unset and empty differ here: an unset type leaves the key out, while an empty one is sent as
    // an empty text.
    if (draft.routingType)
        body["routing_type"] = s(*draft.routingType);
    if (draft.routingTargetLabel)
        body["routing_target_label"] = s(*draft.routingTargetLabel);
    body["status"] = s(draft.status);
    // The same rule as on creation: for other users a rate in the draft is left out without a
    // message, and the rest is still saved.
    if (m_context.isSuperAdminUser() && draft.inboundRatePerMin)
        body["inbound_rate_per_min"] = *draft.inboundRatePerMin;
    return pbxWrite({.method = "PUT",
                      .path = item(kDids, did.id),
                      .body = std::move(body),
                      .operation = "updateDid",
                      .success = QStringLiteral("Updated DID ") + did.phoneNumber + QStringLiteral(" routing."),
                      .refused = QStringLiteral("DID update failed.")});
}

// Takes the record's id, not the phone number; the two are separate fields of a PbxDid.
QCoro::Task<QString> AdminArea::deleteDid(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kDids, id),
                      .operation = "deleteDid",
                      .success = QStringLiteral("Removed inbound DID."),
                      .refused = QStringLiteral("Could not delete DID.")});
}

// The PINs are sent just as the draft holds them. Nothing is filled in here, so any starting PIN
// has to be in the draft before this is called.
QCoro::Task<QString> AdminArea::createConference(PbxConferenceDraft draft)
{
    Json body{{"tenant_id", s(draft.tenantId)},
              {"name", s(draft.name)},
              {"room_number", s(draft.roomNumber)},
              {"member_pin", s(draft.memberPin)},
              {"moderator_pin", s(draft.moderatorPin)},
              {"record_conference", draft.recordConference},
              {"max_members", draft.maxMembers}};
    return pbxWrite({.method = "POST",
                      .path = collection(kConferences),
                      .body = std::move(body),
                      .operation = "createConference",
                      .success = QStringLiteral("Created Conference Bridge ") + draft.roomNumber + QStringLiteral(" (")
                          + draft.name + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create conference.")});
}

// The room number is not sent, so a room keeps the one it was created with. Both PINs always go,
// even when empty, unlike the secrets in updateExtension.
QCoro::Task<QString> AdminArea::updateConference(PbxConference conference, PbxConferenceDraft draft)
{
    Json body{{"name", s(draft.name)},
              {"member_pin", s(draft.memberPin)},
              {"moderator_pin", s(draft.moderatorPin)},
              {"record_conference", draft.recordConference},
              {"max_members", draft.maxMembers},
              {"status", s(draft.status)}};
    return pbxWrite({.method = "PUT",
                      .path = item(kConferences, conference.id),
                      .body = std::move(body),
                      .operation = "updateConference",
                      .success = QStringLiteral("Updated Conference ") + quoted(draft.name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Conference update failed.")});
}

// No local change is made before the answer, so a failed delete needs nothing undone.
QCoro::Task<QString> AdminArea::deleteConference(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kConferences, id),
                      .operation = "deleteConference",
                      .success = QStringLiteral("Deleted conference bridge."),
                      .refused = QStringLiteral("Could not delete conference.")});
}

// ---- time conditions, recordings ----

QCoro::Task<QString> AdminArea::createTimeCondition(PbxTimeConditionDraft draft)
{
    // An open and a closed destination are both sent, each as a type and a target. Holiday mode
    // can be set from the start and later switched alone by toggleTimeConditionHoliday.
    Json body{{"tenant_id", s(draft.tenantId)},
              {"name", s(draft.name)},
              {"timezone", s(draft.timezone)},
              {"business_hours", s(draft.businessHours)},
              {"open_dest_type", s(draft.openDestType)},
              {"open_dest_target", s(draft.openDestTarget)},
              {"closed_dest_type", s(draft.closedDestType)},
              {"closed_dest_target", s(draft.closedDestTarget)},
              {"holiday_mode", draft.holidayMode}};
    return pbxWrite({.method = "POST",
                      .path = collection(kTimeConditions),
                      .body = std::move(body),
                      .operation = "createTimeCondition",
                      .success = QStringLiteral("Created Time Condition ") + quoted(draft.name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create time condition.")});
}

// The service's answer decides: the condition leaves the list with the reload, not with this call.
QCoro::Task<QString> AdminArea::deleteTimeCondition(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kTimeConditions, id),
                      .operation = "deleteTimeCondition",
                      .success = QStringLiteral("Deleted time condition."),
                      .refused = QStringLiteral("Could not delete time condition.")});
}

QCoro::Task<QString> AdminArea::toggleTimeConditionHoliday(PbxTimeCondition condition, bool holidayMode)
{
    // Like every write: only what the service accepted shows, after the reload.
    const QString mode = holidayMode ? QStringLiteral("ON") : QStringLiteral("OFF");
    // Uses a path below the item, such as "/api/time-conditions/7/holiday", and sends nothing but
    // the switch. With an empty id the path would contain "//", which the second test of
    // hasEmptySegment catches. The condition passed in is a copy and is not changed.
    return pbxWrite({.method = "PUT",
                      .path = item(kTimeConditions, condition.id) + QStringLiteral("/holiday"),
                      .body = Json{{"holiday_mode", holidayMode}},
                      .operation = "toggleTimeConditionHoliday",
                      .success = condition.name + QStringLiteral(": Holiday Mode ") + mode + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not switch Holiday Mode ") + mode + QStringLiteral(" for ")
                          + condition.name + QLatin1Char('.')});
}

// Creates from a text or from an audio address, depending on the source type. Both fields are sent
// in either case, and no check is made here that the one in use is filled.
QCoro::Task<QString> AdminArea::createRecording(PbxRecordingDraft draft)
{
    Json body{{"tenant_id", s(draft.tenantId)},
              {"name", s(draft.name)},
              {"category", s(draft.category)},
              {"source_type", s(draft.sourceType)},
              {"text_prompt", s(draft.textPrompt)},
              {"audio_url", s(draft.audioUrl)},
              {"duration_sec", draft.durationSec}};
    return pbxWrite({.method = "POST",
                      .path = collection(kRecordings),
                      .body = std::move(body),
                      .operation = "createRecording",
                      .success = QStringLiteral("Added Recording / Prompt ") + quoted(draft.name) + QLatin1Char('.'),
                      .refused = QStringLiteral("Could not create recording.")});
}

// Answers with a fixed sentence, since the id alone gives no name to show.
QCoro::Task<QString> AdminArea::deleteRecording(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kRecordings, id),
                      .operation = "deleteRecording",
                      .success = QStringLiteral("Deleted recording."),
                      .refused = QStringLiteral("Could not delete recording.")});
}

// ---- carrier trunks, blacklist, outbound routes ----

QCoro::Task<QString> AdminArea::createCarrierTrunk(PbxCarrierTrunkDraft draft)
{
    // Trunks carry no company, and the priority is always 1 because the draft is not asked for
    // one.
    Json body{{"carrier_name", s(draft.carrierName)},
              {"host", s(draft.host)},
              {"port", draft.port},
              {"transport", s(draft.transport)},
              {"username", s(draft.username)},
              {"password", s(draft.password)},
              {"prefix", s(draft.prefix)},
              {"priority", 1},
              {"register_required", draft.registerRequired},
              {"from_domain", s(draft.fromDomain)},
              {"srtp_enabled", draft.srtpEnabled}};
    // The port is the only value checked before sending. The message joins host and port, for
    // example "(sip.example:5060)"; user name and password are left out of it.
    return pbxWrite({.method = "POST",
                      .path = collection(kCarrierTrunks),
                      .body = std::move(body),
                      .operation = "createCarrierTrunk",
                      .success = QStringLiteral("Added SIP Trunk ") + quoted(draft.carrierName) + QStringLiteral(" (")
                          + draft.host + QLatin1Char(':') + QString::number(draft.port) + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not add carrier trunk."),
                      .problem = input_rules::kPort.holds(draft.port) ? QString() : input_rules::kPortProblem});
}

// After the reload only a super administrator sees the shorter list, as the trunks are loaded for
// nobody else.
QCoro::Task<QString> AdminArea::deleteCarrierTrunk(QString id)
{
    return pbxWrite({.method = "DELETE",
                      .path = item(kCarrierTrunks, id),
                      .operation = "deleteCarrierTrunk",
                      .success = QStringLiteral("Removed carrier trunk."),
                      .refused = QStringLiteral("Could not remove trunk.")});
}

// Takes plain texts in place of a draft. All four have the same type, so swapped arguments
// compile: the order is company, number or prefix, reason, direction.
QCoro::Task<QString> AdminArea::createBlacklistEntry(QString tenantId, QString numberOrPrefix, QString reason,
                                                     QString direction)
{
    Json body{{"tenant_id", s(tenantId)},
              {"number_or_prefix", s(numberOrPrefix)},
              {"reason", s(reason)},
              {"direction", s(direction)}};
    // The reason is sent but not shown; the message names the number and the direction only.
    return pbxWrite({.method = "POST",
                      .path = collection(kBlacklist),
                      .body = std::move(body),
                      .operation = "createBlacklistEntry",
                      .success = QStringLiteral("Blocked ") + numberOrPrefix + QStringLiteral(" (") + direction
                          + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not add blacklist rule.")});
}

QCoro::Task<QString> AdminArea::deleteBlacklistEntry(QString id)
{
    // A refused removal keeps the rule: the number is still blocked at the service.
    return pbxWrite({.method = "DELETE",
                      .path = item(kBlacklist, id),
                      .operation = "deleteBlacklistEntry",
                      .success = QStringLiteral("Removed blacklist rule."),
                      .refused = QStringLiteral("Could not remove blacklist rule.")});
}

QCoro::Task<QString> AdminArea::createOutboundRoute(PbxOutboundRouteDraft draft)
{
    // The two trunks and the number changes are sent as drafted. No value is checked here, so a
    // negative digit count, for one, would be left for the service to judge.
    Json body{{"tenant_id", s(draft.tenantId)},
              {"name", s(draft.name)},
              {"dial_prefix", s(draft.dialPrefix)},
              {"outbound_cid", s(draft.outboundCid)},
              {"primary_trunk", s(draft.primaryTrunk)},
              {"backup_trunk", s(draft.backupTrunk)},
              {"strip_digits", draft.stripDigits},
              {"prepend", s(draft.prepend)},
              {"priority", draft.priority},
              {"pin_protected", draft.pinProtected}};
    // The prefix in the message is the draft's text, so a route without one shows empty brackets.
    return pbxWrite({.method = "POST",
                      .path = collection(kOutboundRoutes),
                      .body = std::move(body),
                      .operation = "createOutboundRoute",
                      .success = QStringLiteral("Created Outbound Route ") + quoted(draft.name) + QStringLiteral(" (")
                          + draft.dialPrefix + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create outbound route.")});
}

// ---- companies, SIP passwords ----

QCoro::Task<QString> AdminArea::createTenant(TenantDraft draft)
{
    // A refusal is reported as one: no company appears that the service does not hold.
    Json body{{"company_name", s(draft.companyName)},
              {"domain", s(draft.domain)},
              {"subdomain", s(draft.subdomain)},
              {"billing_type", s(draft.billingType)},
              {"wallet_balance", draft.walletBalance},
              {"max_extensions", draft.maxExtensions},
              {"max_channels", draft.maxChannels},
              {"currency", "USD"}};
    // Its path stands outside the table of lists, and the billing data is what gets reloaded. A
    // refusal names the status, so the text below has no full stop of its own.
    return pbxWrite({.method = "POST",
                      .path = QStringLiteral("/api/tenants"),
                      .body = std::move(body),
                      .operation = "createTenant",
                      .success = QStringLiteral("Created company ") + draft.companyName + QStringLiteral(" (")
                          + draft.domain + QStringLiteral(")."),
                      .refused = QStringLiteral("Could not create company"),
                      .refusedNamesStatus = true,
                      .reload = Reload::Billing});
}

// Makes a new password, stores it at the service and gives it back for display. A coroutine over
// pbxSend, not pbxWrite, because the caller needs the password and a clear yes or no besides the
// message.
QCoro::Task<AdminArea::PasswordReset> AdminArea::resetExtensionPassword(PbxExtension extension)
{
    // Made before the request and kept in the coroutine, so the password shown later is exactly
    // the one that was sent.
    const QString password = generateStrongSipPassword();
    PbxWrite write{.method = "PUT",
                   .path = item(kExtensions, extension.id),
                   .body = Json{{"sip_password", s(password)}},
                   .operation = "resetExtensionPassword",
                   .success = QString(),
                   .refused = QStringLiteral("Password reset failed.")};
    const rest::WriteOutcome outcome = co_await pbxSend(std::move(write));
    PasswordReset result;
    // Nothing is filled in for a dropped write, not even a message.
    if (outcome.dropped)
        co_return result;
    // The new password is withheld on failure. The extension may still have its old one, and a
    // password shown here would be taken for the valid one.
    if (outcome.error) {
        result.message = *outcome.error;
        co_return result;
    }
    // The text names the extension but not the password, which travels only in its own field.
    result.message = QStringLiteral("Reset SIP password for Ext ") + extension.extensionNumber + QLatin1Char('.');
    result.ok = true;
    result.password = password;
    co_return result;
}

// Returns 14 characters, each drawn independently from the 62 of the alphabet. It is no promise
// that a digit or a sign is among them.
QString AdminArea::generateStrongSipPassword()
{
    // No I, O, l, 0 or 1: the password is read off a screen and typed into a desk phone.
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#$%";
    // The array ends with a zero byte, which must not be drawn, hence one less. The assertion
    // makes a change to the alphabet fail to compile until the number is looked at again.
    constexpr quint64 size = sizeof(kAlphabet) - 1;
    static_assert(size == 62);
    // Draws at or above the largest multiple of 62 below 2^32 are drawn again, so every
    // character is equally likely.
    constexpr quint64 limit = (quint64(1) << 32) / size * size;
    QString password;
    // Counts the characters kept and not the draws, because a rejected draw adds none. Rejections
    // are rare: the limit is 4294967292, so only 4 of the 2^32 possible draws are thrown away.
    while (password.size() < 14) {
        // Uses the system's random source, which suits a secret; a generator with a seed would
        // repeat its sequence.
        const quint32 draw = QRandomGenerator::system()->generate();
        if (draw < limit)
            password.append(QLatin1Char(kAlphabet[draw % size]));
    }
    return password;
}

// Proposes a number for a new extension: one above the highest in use below 9000. It works on the
// list the hub last loaded and reserves nothing, so a number taken since then is still proposed,
// and the service decides.
QString AdminArea::_nextExtensionNumber(const QString& tenantId) const
{
    // The floor for an empty list: the first proposal is then 1001. Lower numbers, such as 200, do
    // not pull it down.
    qint64 highest = 1000;
    for (const PbxExtension& extension : m_state.extensions) {
        // Another company's numbers do not count; with no company, only numbers without one do.
        if (!extension.tenantId.isEmpty() && extension.tenantId != tenantId)
            continue;
        bool readable = false;
        // Spaces around the number are ignored. Text that is no whole number, such as "10a",
        // leaves `readable` false and is passed over.
        const qint64 number = extension.extensionNumber.trimmed().toLongLong(&readable);
        // Numbers from 9000 up are left out, so one extension at 9500 does not lift the proposals:
        // 1001, 1007 and 9500 give 1008. Gaps are not filled, as 1002 is free here too.
        if (readable && number > highest && number < 9000)
            highest = number;
    }
    return QString::number(highest + 1);
}

} // namespace quorvex
