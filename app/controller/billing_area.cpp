// Billing, rates, voicemail, CRM contacts and recordings.

#include "controller/billing_area.h"

#include "controller/controller_context.h"
#include "controller/liveops_area.h"

#include "models/input_rules.h"
#include "models/money.h"
#include "services/rest_path.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <QPointer>

namespace quorvex {

using namespace std::chrono_literals;

namespace {


// The tenant rows of a tenants answer (a list, or an object holding one under "tenants"),
// with the limits allocated in this run where a row names no billing mode. Nothing when
// the answer holds no rows: the held tenants then stay.
std::optional<QList<TenantBilling>> tenantsFrom(const Json& body, const QMap<QString, TenantBilling>& allocated)
{
    // A bare array is taken as the rows themselves. An object is asked for its "tenants" member,
    // which may be missing, so the pointer is tested before use.
    const Json* rows = body.is_array() ? &body : json::get(body, "tenants");
    // An empty array counts as no answer, so a reply that lists no tenants leaves the held list in
    // place instead of clearing it.
    if (!rows || !rows->is_array() || rows->empty())
        return std::nullopt;
    QList<TenantBilling> tenants;
    qint64 position = 0;
    for (const Json& row : *rows) {
        const qint64 at = position++; // positions count every element, objects or not
        if (!row.is_object())
            continue;
        TenantBilling tenant = TenantBilling::fromJson(row, at);
        const Json* mode = json::get(row, "billing_mode");
        const auto local = allocated.constFind(tenant.id);
        // The four values move as one set, decided by billing_mode alone. A row that names a mode
        // keeps its own limits even when this run allocated others, while a row whose mode is
        // missing or null gets all four from the allocation.
        if (local != allocated.cend() && (!mode || mode->is_null())) {
            tenant.billingMode = local->billingMode;
            tenant.monthlyBudgetLimit = local->monthlyBudgetLimit;
            tenant.creditLimit = local->creditLimit;
            tenant.dailySpendLimit = local->dailySpendLimit;
        }
        tenants.append(tenant);
    }
    return tenants;
}

// The rate tables write numbers in national and international forms; the prefixes are
// international ("+44").
QString normalisedDialNumber(const QString& number)
{
    // Spaces, hyphens and parentheses go first, because the prefix tests below look at the leading
    // characters. "(020) 123-456" becomes "020123456" here and "+4420123456" at the end.
    QString cleaned;
    cleaned.reserve(number.size());
    for (const QChar c : number)
        if (!c.isSpace() && c != QLatin1Char('-') && c != QLatin1Char('(') && c != QLatin1Char(')'))
            cleaned.append(c);
    // Fewer than two characters left means there is nothing to match. matchRateForNumber takes the
    // empty string as "no rate".
    if (cleaned.size() < 2)
        return QString();
    // This has to come before the length test at the end, which would otherwise put a plus in
    // front of the zeros: "0044201234" must become "+44201234", not "+0044201234".
    if (cleaned.startsWith(QLatin1String("00")))
        return QLatin1Char('+') + cleaned.mid(2);
    // mid(1) drops the national leading zero, which has no place after the country code:
    // "07700123" becomes "+447700123".
    for (const char* national : {"07", "01", "02", "03"})
        if (cleaned.startsWith(QLatin1String(national)))
            return QStringLiteral("+44") + cleaned.mid(1);
    // Nine or more characters without a plus are read as an international number that lacks it:
    // "442012345" becomes "+442012345". Shorter ones, such as a three-digit short code, stay bare
    // and so can match only a prefix that is written without a plus.
    if (!cleaned.startsWith(QLatin1Char('+')) && cleaned.size() > 8)
        return QLatin1Char('+') + cleaned;
    return cleaned;
}

// The ranges are spelled out because QChar's own letter and digit tests also accept characters
// outside ASCII, which would then need escaping in an address.
bool isAsciiIdCharacter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// Characters outside the set are removed, not escaped: "ab/12?x" becomes "ab12x". The result can
// stand in a path as it is, but it is empty when no character qualifies, which fetchRecordingBytes
// tests for before it sends.
QString streamId(const QString& callId)
{
    QString id;
    for (const QChar c : callId)
        if (isAsciiIdCharacter(c))
            id.append(c);
    return id;
}

// The record answers of the recording library: status 200 alone, an empty body reads as
// {}, and any other body that is not an object counts as unreachable.
rest::WriteRule recordAnswer(QString refused, QString unreachable, bool only200 = true)
{
    // The two texts are moved on from by-value parameters. only200 stays true for the transcript
    // and policy calls; createRecordingShareLink passes false, so it is not held to status 200.
    return rest::WriteRule{.refused = std::move(refused),
                           .unreachable = std::move(unreachable),
                           .only200 = only200,
                           .body = rest::WriteRule::Body::ObjectOrEmpty};
}

// A transcript answer: the detail on status 200, else the error text.
RecordingTranscriptResult transcriptFrom(const rest::Reply& reply, const rest::Operation& operation, QString refused,
                                         QString unreachable)
{
    const rest::WriteOutcome outcome =
        rest::write(reply, operation, recordAnswer(std::move(refused), std::move(unreachable)));
    RecordingTranscriptResult result;
    result.error = outcome.error;
    // The body is an optional, and done() is the test that must pass before it is dereferenced. On
    // a failure the caller finds the error text and no detail.
    if (outcome.done())
        result.detail = RecordingTranscriptDetail::fromJson(*outcome.body);
    return result;
}

// leaf brings its own leading slash: "abc" with "/transcribe" gives
// "/api/recording-library/abc/transcribe". Callers refuse an empty id first, since it would leave
// a path with no recording in it.
QString recordingLibraryPath(const QString& callId, const char* leaf)
{
    return QStringLiteral("/api/recording-library/") + rest::pathSegment(callId) + QLatin1String(leaf);
}

// CRM saves succeed on any 2xx whatever the body; a refusal is read from an object, and a
// refusal without one counts as unreachable.
std::optional<QString> crmSaveError(const rest::Reply& reply, const rest::Operation& operation, const QString& refused,
                                    const QString& unreachable)
{
    const rest::WriteOutcome outcome =
        rest::write(reply, operation, rest::WriteRule{.refused = refused, .unreachable = unreachable});
    if (outcome.error && reply.reached() && !outcome.body)
        return unreachable;
    return outcome.error;
}

// Every key is present on each save, whatever the draft holds. The text fields are trimmed here,
// so callers may pass them as typed; tier goes out unchanged.
Json crmContactBody(const CrmContactDraft& contact)
{
    Json body = Json::object();
    body["phone"] = json::str(contact.phone.trimmed());
    body["contact_name"] = json::str(contact.contactName.trimmed());
    body["company"] = json::str(contact.company.trimmed());
    body["email"] = json::str(contact.email.trimmed());
    body["address"] = json::str(contact.address.trimmed());
    body["city"] = json::str(contact.city.trimmed());
    body["country"] = "";
    body["job_title"] = json::str(contact.jobTitle.trimmed());
    body["secondary_phone"] = json::str(contact.secondaryPhone.trimmed());
    body["tier"] = json::str(contact.tier);
    return body;
}

// The phone number travels as "number" here, not as "phone" as in crmContactBody. A note without a
// call sends an empty call_uuid, so the key set is the same for both kinds of note.
Json crmNoteBody(const CrmNoteDraft& note)
{
    Json body = Json::object();
    body["number"] = json::str(note.number.trimmed());
    body["call_uuid"] = json::str(note.callId.value_or(QString()));
    body["contact_name"] = json::str(note.contactName.trimmed());
    body["company"] = json::str(note.company.trimmed());
    body["email"] = json::str(note.email.trimmed());
    body["address"] = json::str(note.address.trimmed());
    body["city"] = "";
    body["country"] = "";
    body["job_title"] = "";
    body["tier"] = "";
    body["disposition_tag"] = json::str(note.dispositionTag);
    body["note"] = json::str(note.note.trimmed());
    return body;
}

// Audio bytes of a read: status 200 and a body that is not empty.
QCoro::Task<std::optional<QByteArray>> fetchAudioBytes(RestSession session, QUrl url, rest::Operation operation)
{
    // This is a free coroutine whose parameters are taken by value, so they live in its own frame
    // across the wait and it needs nothing of the area once the request is out.
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", std::move(url), operation);
    if (reply.dropped)
        co_return std::nullopt;
    // An empty body fails even with a good status, so a caller that receives a value can rely on
    // it holding at least one byte. Dropped replies have returned above and are not logged.
    if (!rest::readSucceeded(reply.response) || reply.response.body.isEmpty()) {
        rest::logFailure(operation, reply.response, "no audio");
        co_return std::nullopt;
    }
    co_return reply.response.body;
}

// The amount a top-up answer says was credited (a finite "amount"), else the one sent.
double creditedAmount(const std::optional<Json>& answer, double sent)
{
    // Both a missing answer and an "amount" that is not a JSON number fall back to the sent sum.
    // With 25 sent, an answer of {"amount": 20} reports 20, while {"amount": "20"} reports 25.
    const Json* amount = answer ? json::get(*answer, "amount") : nullptr;
    if (!amount || !amount->is_number())
        return sent;
    const double credited = amount->get<double>();
    return std::isfinite(credited) ? credited : sent;
}

rest::Operation billingOp(const char* name, std::chrono::milliseconds timeout) { return {"BillingArea", name, timeout}; }

} // namespace

BillingArea::BillingArea(ControllerContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
}

void BillingArea::endSession() { m_state.endSession(); }

// Turns a part into the member pointer of its signal. The switch has no default, so a compiler
// that checks enum switches can point out a new part. Such a part must also be added to the list
// in emitChanged, or its signal is not emitted there.
BillingArea::Signal BillingArea::signalOf(BillingPart part)
{
    switch (part) {
    case BillingPart::Tenants: return &BillingArea::tenantsChanged;
    case BillingPart::Plan: return &BillingArea::planChanged;
    case BillingPart::Rates: return &BillingArea::ratesChanged;
    case BillingPart::Voicemail: return &BillingArea::voicemailChanged;
    case BillingPart::Contacts: return &BillingArea::contactsChanged;
    }
    return &BillingArea::changed;
}

void BillingArea::emitChanged()
{
    // Each part owns the bit at its enum value. No bit set means a change was announced without
    // saying which part, so all bits are turned on and every part signal fires.
    const unsigned parts = m_changedParts == 0 ? ~0u : m_changedParts;
    // Cleared before the first signal goes out: a slot that marks another part while these are
    // being emitted then keeps its mark for the next round instead of having it wiped.
    m_changedParts = 0;
    for (BillingPart part : {BillingPart::Tenants, BillingPart::Plan, BillingPart::Rates, BillingPart::Voicemail,
                             BillingPart::Contacts}) {
        if (parts & (1u << unsigned(part)))
            Q_EMIT (this->*signalOf(part))();
    }
    // The general signal follows the part signals on every call, so a listener that does not care
    // which part changed needs just this one.
    Q_EMIT changed();
}

// ---- state and the derived values ------------------------------------------------------

void BillingArea::startRefreshReads(std::vector<QCoro::Task<void>>& reads, bool isAdmin)
{
    // A QCoro task starts running when it is created, so each push_back sends its request and the
    // reads overlap. The caller's vector holds the tasks and can await them together. Tenants,
    // ledger and plan are asked for admins alone.
    if (isAdmin) {
        reads.push_back(fetchBillingData());
        reads.push_back(fetchPlanUsage());
    }
    reads.push_back(fetchCrmContacts());
    reads.push_back(fetchVoicemails());
    reads.push_back(fetchGlobalRates());
}

QVariant BillingArea::planUsageValue() const
{
    // Before a plan has been read the result is an invalid QVariant, which lets a caller tell "not
    // known yet" from a plan whose values are zero.
    return m_state.planUsage ? QVariant::fromValue(*m_state.planUsage) : QVariant();
}

int BillingArea::unreadVoicemailCount() const
{
    // Counted afresh from the held list on each call, so the local change in markVoicemailRead
    // shows at once and there is no second counter to keep in step.
    return int(std::count_if(m_state.voicemails.cbegin(), m_state.voicemails.cend(),
                             [](const VoicemailItem& v) { return !v.isRead; }));
}

std::optional<GlobalRateItem> BillingArea::matchRateForNumber(const QString& number) const
{
    // Matching works on the international form, so "07700123" and "+447700123" find the same rate.
    const QString normalised = normalisedDialNumber(number);
    if (normalised.isEmpty())
        return std::nullopt;
    // Points into the held table, which nothing changes during this loop. The rate is copied out
    // on return, so a later reload of the table cannot affect the caller.
    const GlobalRateItem* match = nullptr;
    qsizetype matchLength = 0;
    for (const GlobalRateItem& rate : m_state.globalRates) {
        const QString prefix = rate.destinationPrefix.trimmed();
        // A blank prefix must be skipped because every string starts with the empty string, so
        // such a row would match any number that has no better rate.
        if (prefix.isEmpty() || !normalised.startsWith(prefix))
            continue;
        // The longest prefix wins: with rates for "+44" and "+447", the number "+447700123" takes
        // "+447" wherever the rows stand in the table. Of two equal prefixes the earlier row
        // stays, because the comparison is strict.
        if (!match || prefix.size() > matchLength) {
            match = &rate;
            matchLength = prefix.size();
        }
    }
    if (!match)
        return std::nullopt;
    return *match;
}

QVariant BillingArea::matchRateForNumber(const QVariant& number) const
{
    // The argument is a QString, so this picks the other overload and does not call itself. No
    // match becomes an invalid QVariant.
    const std::optional<GlobalRateItem> rate = matchRateForNumber(number.toString());
    return rate ? QVariant::fromValue(*rate) : QVariant();
}

int BillingArea::estimatedMinutesForRate(double ratePerMinute) const
{
    const double balance = m_state.walletBalance;
    // Written as negated comparisons so that NaN lands here too, since any comparison with NaN is
    // false. It also rules out a division by zero below.
    if (!(ratePerMinute > 0) || !(balance > 0))
        return 0;
    // Rounded down, because a started minute the balance cannot cover is not counted: 10.00 at
    // 0.03 gives 333.33, so 333 minutes.
    const double minutes = std::floor(balance / ratePerMinute);
    // Converting a double beyond the int range is undefined behaviour, so the result is capped
    // first. A balance of 100 at a rate of 1e-9 would give 1e11 minutes and returns INT_MAX.
    if (!std::isfinite(minutes) || minutes >= double(INT_MAX))
        return INT_MAX;
    return int(minutes);
}

QString BillingArea::recordingStreamUrl(const QString& callId) const
{
    // Only puts the address together and sends nothing. It uses the same filtered id as
    // fetchRecordingBytes, so both name the same recording.
    return m_context.baseUrl() + QStringLiteral("/api/recordings/") + streamId(callId);
}

// ---- tenants, wallet and plan ----------------------------------------------------------

QCoro::Task<void> BillingArea::fetchBillingData()
{
    // The area can be destroyed and the session can change during each wait below. The pointer
    // reveals the first and the generation number, taken before any request, the second.
    QPointer<BillingArea> self(this);
    const quint64 generation = m_context.sessionGeneration();
    const rest::Operation tenantsRead = billingOp("fetchBillingData", 5s);
    const rest::Reply tenantsReply = co_await m_context._send("GET", QStringLiteral("/api/tenants"), tenantsRead);
    if (tenantsReply.dropped)
        co_return;
    // Read on a worker when large, with the limits allocated in this run as they are now.
    const auto tenantsOf = [allocated = m_state.localTenantBilling](Json body) { return tenantsFrom(body, allocated); };
    // The lambda owns its copy of the allocated limits, so building the rows on a worker does not
    // reach into m_state while this thread may be changing it.
    rest::Read<QList<TenantBilling>> tenants =
        co_await rest::readBuilt<QList<TenantBilling>>(tenantsReply, tenantsRead, tenantsOf, &m_reads.tenants);
    // The order of the two tests matters: m_context is a member, so it may be read only once self
    // has shown that the area still exists. After a session change the rows belong to the earlier
    // session and are discarded.
    if (!self || generation != m_context.sessionGeneration())
        co_return;
    // Set from the result in both directions, so an answer that fits again clears the mark an
    // earlier oversized one left.
    m_state.tooLarge.setFlag(BillingList::Tenants, tenants.tooLarge);
    if (tenants.value) {
        // The new list goes in and the old one comes out in one step, and the old rows are passed
        // on to worker::release. When the answer gave no rows, the held tenants are not touched.
        worker::release(std::exchange(m_state.tenants, std::move(*tenants.value)));
        // Reached only when tenant rows were actually built; an empty list or an unreadable answer
        // does not count as a healthy gateway.
        m_context.markGatewayHealthy();
    }

    // Whatever happened to the tenants.
    const rest::Operation ledgerRead = billingOp("fetchBillingData", 5s);
    const rest::Reply ledgerReply =
        co_await m_context._send("GET", QStringLiteral("/api/wallet/transactions"), ledgerRead);
    if (ledgerReply.dropped)
        co_return;
    const auto entriesOf = [](Json body) -> std::optional<QList<WalletTransaction>> {
        // An empty ledger is handled like an empty tenants list: nothing is built, and the
        // transactions already held stay.
        if (!body.is_array() || body.empty())
            return std::nullopt;
        return recordsFromJson<WalletTransaction>(body);
    };
    rest::Read<QList<WalletTransaction>> ledger =
        co_await rest::readBuilt<QList<WalletTransaction>>(ledgerReply, ledgerRead, entriesOf, &m_reads.transactions);
    if (!self || generation != m_context.sessionGeneration())
        co_return;
    m_state.tooLarge.setFlag(BillingList::Transactions, ledger.tooLarge);
    if (ledger.value)
        worker::release(std::exchange(m_state.transactions, std::move(*ledger.value)));
    // The ledger has no part of its own and is announced under Tenants. One notification after
    // both reads spares listeners an update for each.
    mark(BillingPart::Tenants);
    m_context.notify({ControllerArea::Billing, ControllerArea::Core});
}

// The returned text is what the user is told, for failure and success alike, so a caller cannot
// tell them apart by type. An empty string means the reply was dropped and there is nothing to
// say.
QCoro::Task<QString> BillingArea::allocateTenantBillingLimits(QString tenantId, QString billingMode,
                                                                    double monthlyBudgetLimit, double creditLimit,
                                                                    double dailySpendLimit)
{
    // The limits sheet's rule, whoever asks: NaN and infinity have no JSON form at all.
    if (!input_rules::isLimitAmount(monthlyBudgetLimit) || !input_rules::isLimitAmount(creditLimit)
        || !input_rules::isLimitAmount(dailySpendLimit))
        co_return QStringLiteral("Enter valid budget and spend limits. Nothing was changed.");
    // Each limit travels as the decimal it was typed as.
    const QByteArray body = money::object({{"billing_mode", json::str(billingMode)},
                                           {"monthly_budget_limit", money::Amount{monthlyBudgetLimit}},
                                           {"credit_limit", money::Amount{creditLimit}},
                                           {"daily_spend_limit", money::Amount{dailySpendLimit}}});
    // Without an id the path would name the tenants' list.
    if (tenantId.isEmpty())
        co_return QStringLiteral("Could not update billing limits. Nothing was changed.");
    // The id is escaped as a single path segment, so a slash inside it cannot change which
    // endpoint is addressed. For the id "t1" the path is "/api/tenants/t1/billing".
    const QString path = QStringLiteral("/api/tenants/") + rest::pathSegment(tenantId) + QStringLiteral("/billing");
    const rest::Operation operation = billingOp("allocateTenantBillingLimits", 8s);
    const rest::Reply reply = co_await m_context._send("PUT", path, operation, body);
    // The refusal text carries the HTTP status, so a 403 without further detail reads "Could not
    // update billing limits (403).".
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        rest::WriteRule{.refused = QStringLiteral("Could not update billing limits (%1).").arg(reply.response.status),
                        .unreachable = kNotSavedUnreachable});
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;

    // Stays "Tenant" when the id is not in the held list, so the closing message is still a full
    // sentence.
    QString company = QStringLiteral("Tenant");
    // The accepted limits are written into a copy that replaces the held list below. They
    // therefore show even if the reload that follows brings no tenants.
    QList<TenantBilling> tenants = m_state.tenants;
    for (TenantBilling& tenant : tenants) {
        if (tenant.id != tenantId)
            continue;
        tenant.billingMode = billingMode;
        tenant.monthlyBudgetLimit = monthlyBudgetLimit;
        tenant.creditLimit = creditLimit;
        tenant.dailySpendLimit = dailySpendLimit;
        // Remembered for later reads: tenantsFrom puts these limits back on rows that name no
        // billing mode. This has to happen before the reload, which copies the map for its own
        // use.
        m_state.localTenantBilling.insert(tenantId, tenant);
        company = tenant.companyName;
    }
    m_state.tenants = tenants;
    co_await fetchBillingData(); // notifies
    // Uses only parameters and locals of this coroutine, because the area may have gone during the
    // reload. The mode is shown in capitals, so "prepaid" appears as "(PREPAID)".
    co_return QStringLiteral("Updated ") + company + QStringLiteral(" (") + billingMode.toUpper()
        + QStringLiteral(") budget & spend caps.");
}

// Follows the text convention of allocateTenantBillingLimits: a message for success or failure, an
// empty string for a dropped reply. The tenant travels in the body, not in the path.
QCoro::Task<QString> BillingArea::topUpWallet(QString tenantId, double amount, QString description)
{
    // The top-up sheet's rule, whoever asks: nothing at or below zero, no NaN or infinity.
    if (!input_rules::isTopUpAmount(amount))
        co_return QStringLiteral("Enter a valid amount. The wallet was not credited.");
    // The amount travels as the decimal it was typed as (10.10, not 10.1 or 10.0999...).
    const QByteArray body = money::object({{"tenant_id", json::str(tenantId)},
                                           {"amount", money::Amount{amount}},
                                           {"description", json::str(description)}});
    const rest::Operation operation = billingOp("topUpWallet", 8s);
    const rest::Reply reply = co_await m_context._send("POST", QStringLiteral("/api/wallet/topup"), operation, body);
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        rest::WriteRule{
            .refused = QStringLiteral("Top-up failed (%1). The wallet was not credited.").arg(reply.response.status),
            .unreachable = kNotSavedUnreachable});
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;
    // What the service credited is what the user is told, when it says.
    const double credited = creditedAmount(outcome.body, amount);
    // Brings in the new ledger entry and tenant figures before the message is returned. The
    // credited sum was worked out first, from the answer itself, so it does not depend on whether
    // this reload succeeds.
    co_await fetchBillingData();
    // Two decimals are forced, so 10.1 reads "$10.10".
    co_return QStringLiteral("Credited $") + QString::number(credited, 'f', 2) + QStringLiteral(" to the wallet.");
}

QCoro::Task<void> BillingArea::fetchPlanUsage()
{
    const rest::Operation operation = billingOp("fetchPlanUsage", 8s);
    const rest::Reply reply = co_await m_context._send("GET", QStringLiteral("/api/plan/current"), operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    const Json* usage = body ? json::get(*body, "usage") : nullptr;
    // Serves as the test for a usable answer. Without a "usage" member the held plan stays and no
    // signal is sent.
    if (!usage || usage->is_null())
        co_return;
    // Built from the whole body, not from "usage" alone, so values beside that member are
    // available to it as well.
    m_state.planUsage = PlanUsage::fromJson(*body);
    mark(BillingPart::Plan);
    m_context.notify(ControllerArea::Billing);
}

QCoro::Task<void> BillingArea::fetchGlobalRates()
{
    const rest::Operation operation = billingOp("fetchGlobalRates", 6s);
    const rest::Reply reply = co_await m_context._send("GET", QStringLiteral("/api/mobile/rates"), operation);
    // The rate table is read on a worker when large; the wallet beside it is taken here.
    struct Answer {
        std::optional<QList<GlobalRateItem>> rates; // none: the held table stays
        std::optional<Json> balance;               // the "balance" object, when there is one
    };
    const auto answerOf = [operation, response = reply.response](Json body) -> std::optional<Answer> {
        // Two levels of absence are told apart. An empty optional rejects the whole answer,
        // whereas a null pointer inside it means there is no rate list, and the balance is still
        // read.
        const std::optional<const Json*> rates = rest::listMember(body, "rates", operation, response);
        if (!rates)
            return std::nullopt;
        Answer answer;
        // An empty table leaves the member unset, so the held rates survive it.
        if (*rates && !(*rates)->empty())
            answer.rates = recordsFromJson<GlobalRateItem>(**rates);
        if (const Json* balance = json::get(body, "balance"); balance && balance->is_object())
            answer.balance = *balance;
        return answer;
    };
    rest::Read<Answer> read = co_await rest::readBuilt<Answer>(reply, operation, answerOf, &m_reads.rates);
    // With neither a value nor the size mark nothing changes and nobody is notified. An oversized
    // answer does go on: the held rates and balance stay, but its flag is set and announced.
    if (!read.value && !read.tooLarge)
        co_return;
    m_state.tooLarge.setFlag(BillingList::Rates, read.tooLarge);
    if (read.value && read.value->rates)
        worker::release(std::exchange(m_state.globalRates, std::move(*read.value->rates)));
    if (read.value && read.value->balance) {
        const Json& balance = *read.value->balance;
        const Json* wallet = json::get(balance, "wallet_balance");
        // Missing and unreadable are treated differently. A balance object whose "wallet_balance"
        // is absent or null sets the wallet to 0, while a value that cannot be read as a number
        // turns into NaN and leaves the old balance.
        if (!wallet || wallet->is_null()) {
            m_state.walletBalance = 0.0;
        } else {
            // Money is read leniently; what does not read as a finite number keeps the old balance.
            const double amount = _asDouble(wallet, NAN);
            if (std::isfinite(amount))
                m_state.walletBalance = amount;
        }
        // When no type can be read, the one already held stays.
        if (const std::optional<QString> type = asOptStr(json::get(balance, "billing_type")))
            m_state.billingType = *type;
    }
    mark(BillingPart::Rates);
    m_context.notify(ControllerArea::Billing);
}

// ---- voicemail -------------------------------------------------------------------------

QCoro::Task<void> BillingArea::fetchVoicemails()
{
    const rest::Operation operation = billingOp("fetchVoicemails", 6s);
    const rest::Reply reply = co_await m_context._send("GET", QStringLiteral("/api/voicemails"), operation);
    const auto voicemailsOf = [](Json body) -> std::optional<QList<VoicemailItem>> {
        // Any array is accepted here, the empty one included, unlike the tenants and the ledger.
        // An emptied mailbox therefore clears the held list.
        if (!body.is_array())
            return std::nullopt;
        return recordsFromJson<VoicemailItem>(body);
    };
    rest::Read<QList<VoicemailItem>> read =
        co_await rest::readBuilt<QList<VoicemailItem>>(reply, operation, voicemailsOf, &m_reads.voicemails);
    // A failed read leaves the list as it is and sends no signal; an oversized one passes, so that
    // its flag can be set and announced.
    if (!read.value && !read.tooLarge)
        co_return;
    m_state.tooLarge.setFlag(BillingList::Voicemails, read.tooLarge);
    if (read.value)
        worker::release(std::exchange(m_state.voicemails, std::move(*read.value)));
    mark(BillingPart::Voicemail);
    m_context.notify(ControllerArea::Billing);
}

QCoro::Task<void> BillingArea::markVoicemailRead(QString id)
{
    bool localOnly = false;
    // Runs through the whole list without stopping at the first hit, so entries sharing an id are
    // all marked. No wait happens inside the loop, so the list cannot be replaced under it.
    for (VoicemailItem& voicemail : m_state.voicemails) {
        if (voicemail.id != id)
            continue;
        voicemail.isRead = true;
        localOnly = localOnly || voicemail.idIsLocal;
    }
    mark(BillingPart::Voicemail);
    // Announced before the request goes out, so the unread count drops at once and does not wait
    // for the service.
    m_context.notify(ControllerArea::Billing);
    // An id made here names nothing on the service, and an empty one would name the list.
    if (localOnly || id.isEmpty())
        co_return;
    const QString path = QStringLiteral("/api/voicemails/") + rest::pathSegment(id) + QStringLiteral("/read");
    const rest::Operation operation = billingOp("markVoicemailRead", 5s);
    Json body = Json::object();
    body["is_read"] = true;
    const rest::Reply reply = co_await m_context._send("PUT", path, operation, json::dump(body));
    Q_UNUSED(reply); // the local change stays whatever the answer
}

QCoro::Task<std::optional<QByteArray>> BillingArea::fetchVoicemailAudioBytes(QString id)
{
    if (id.isEmpty())
        co_return std::nullopt;
    // An id made on this side has no audio on the service, so no request is made for it.
    // std::as_const keeps the loop from detaching the shared list.
    for (const VoicemailItem& voicemail : std::as_const(m_state.voicemails))
        if (voicemail.id == id && voicemail.idIsLocal)
            co_return std::nullopt;
    const QString path = QStringLiteral("/api/voicemails/") + rest::pathSegment(id) + QStringLiteral("/audio");
    const rest::Operation operation = billingOp("fetchVoicemailAudioBytes", 10s);
    // The answer is audio and not JSON, hence the byte read. Session and address are taken from
    // m_context before the wait, and nothing of the area is used after it.
    std::optional<QByteArray> bytes = co_await fetchAudioBytes(m_context.restSession(), m_context.serviceUrl(path), operation);
    co_return bytes;
}

QCoro::Task<void> BillingArea::deleteVoicemail(QString id)
{
    // Gone from the list at once; what the service keeps comes back in its place.
    QList<std::pair<qsizetype, VoicemailItem>> removed;
    bool localOnly = false;
    // Positions are noted in the list as it stands before the removal, in ascending order; the way
    // the items are put back relies on both.
    for (qsizetype i = 0; i < m_state.voicemails.size(); ++i) {
        const VoicemailItem& voicemail = m_state.voicemails.at(i);
        if (voicemail.id != id)
            continue;
        removed.append({i, voicemail});
        localOnly = localOnly || voicemail.idIsLocal;
    }
    m_state.voicemails.removeIf([&id](const VoicemailItem& v) { return v.id == id; });
    mark(BillingPart::Voicemail);
    m_context.notify(ControllerArea::Billing);

    const QString refused = QStringLiteral("Could not delete this voicemail. It is still in your list.");
    std::optional<QString> error;
    // No request is sent on this path. Setting the error is enough to make the steps below put the
    // item back and show the message.
    if (localOnly || id.isEmpty()) {
        // An id made here names nothing the service could delete; an empty one would name
        // every voicemail.
        error = refused;
    } else {
        const QString path = QStringLiteral("/api/voicemails/") + rest::pathSegment(id);
        const rest::Operation operation = billingOp("deleteVoicemail", 5s);
        const rest::Reply reply = co_await m_context._send("DELETE", path, operation);
        if (reply.dropped)
            co_return;
        error = rest::writeResult(reply, operation, refused,
                                  QStringLiteral("Voicemail not deleted: could not reach the server. Check your "
                                                 "connection and try again."));
    }
    // On success nothing is left to do: the item is already out of the list and that was announced
    // before the request.
    if (!error)
        co_return;
    // A read that landed meanwhile already holds the service's view.
    const bool listedAgain = std::any_of(m_state.voicemails.cbegin(), m_state.voicemails.cend(),
                                         [&id](const VoicemailItem& v) { return v.id == id; });
    // Inserting in ascending order restores the old places. From A, X, B, X the entries (1, X) and
    // (3, X) were taken; into A, B the first insert gives A, X, B and the second A, X, B, X. The
    // std::min puts an item at the end when the list has become shorter during the wait, as an
    // index past the end is not allowed.
    if (!listedAgain)
        for (const auto& [position, voicemail] : std::as_const(removed))
            m_state.voicemails.insert(std::min(position, m_state.voicemails.size()), voicemail);
    m_context.setLastActionError(error);
    mark(BillingPart::Voicemail);
    m_context.notify({ControllerArea::Billing, ControllerArea::Startup});
}

// ---- CRM -------------------------------------------------------------------------------

QCoro::Task<void> BillingArea::fetchCrmContacts()
{
    // Without a user nothing is requested, and the held contacts are neither replaced nor
    // announced.
    if (!m_context.user())
        co_return;
    const rest::Operation operation = billingOp("fetchCrmContacts", 6s);
    const rest::Reply reply = co_await m_context._send("GET", QStringLiteral("/api/mobile/crm/contacts"), operation);
    const auto contactsOf = [operation, response = reply.response](Json body) -> std::optional<QList<CrmContactItem>> {
        const std::optional<const Json*> contacts = rest::listMember(body, "contacts", operation, response);
        if (!contacts)
            return std::nullopt;
        // A missing list reads as no contacts and clears the held ones, in contrast to
        // fetchGlobalRates, where a missing list keeps the table.
        return *contacts ? recordsFromJson<CrmContactItem>(**contacts) : QList<CrmContactItem>();
    };
    rest::Read<QList<CrmContactItem>> read =
        co_await rest::readBuilt<QList<CrmContactItem>>(reply, operation, contactsOf, &m_reads.crmContacts);
    if (!read.value && !read.tooLarge)
        co_return;
    m_state.tooLarge.setFlag(BillingList::CrmContacts, read.tooLarge);
    if (read.value)
        worker::release(std::exchange(m_state.crmContacts, std::move(*read.value)));
    // The directory lists the contacts too.
    mark(BillingPart::Contacts);
    m_context.notify({ControllerArea::Billing, ControllerArea::Directory});
}

// An empty result means there is no error to show, which covers a saved contact as well as a
// dropped reply.
QCoro::Task<std::optional<QString>> BillingArea::saveCrmContact(CrmContactDraft contact)
{
    const rest::Operation operation = billingOp("saveCrmContact", 6s);
    const rest::Reply reply = co_await m_context._send(
        "POST", QStringLiteral("/api/mobile/crm/contacts"), operation, json::dump(crmContactBody(contact)));
    if (reply.dropped)
        co_return std::nullopt;
    const std::optional<QString> error = crmSaveError(reply, operation, QStringLiteral("Could not save contact"),
                                                      QStringLiteral("Network error saving contact"));
    if (error)
        co_return error;
    QPointer<BillingArea> self(this);
    // The saved contact is not added by hand; the list is read again, so it shows what the service
    // stored. A failure of this reload is not reported as a failed save.
    co_await fetchCrmContacts();
    // The controller may have gone while the reload was out.
    if (self)
        m_context.liveOps()->fetchReportsData(); // not awaited
    co_return std::nullopt;
}

// As with saveCrmContact, an empty result stands for both success and a dropped reply.
QCoro::Task<std::optional<QString>> BillingArea::saveCrmNote(CrmNoteDraft note)
{
    const rest::Operation operation = billingOp("saveCrmNote", 6s);
    const rest::Reply reply = co_await m_context._send(
        "POST", QStringLiteral("/api/mobile/crm/notes"), operation, json::dump(crmNoteBody(note)));
    if (reply.dropped)
        co_return std::nullopt;
    const std::optional<QString> error = crmSaveError(reply, operation, QStringLiteral("Could not save note"),
                                                      QStringLiteral("Network error saving CRM note"));
    if (error)
        co_return error;
    // The caller lookup for the number runs beside the contacts read; both are awaited.
    QCoro::Task<std::optional<CrmCallerProfile>> lookup = m_context.lookupCrmCaller(note.number);
    // Both tasks exist before either is awaited, and a QCoro task runs from its creation, so the
    // two requests overlap. Awaiting each where it is created would run them one after the other.
    QCoro::Task<void> contacts = fetchCrmContacts();
    QPointer<BillingArea> self(this);
    co_await contacts;
    const std::optional<CrmCallerProfile> profile = co_await lookup;
    Q_UNUSED(profile);
    if (self)
        m_context.liveOps()->fetchReportsData(); // not awaited
    co_return std::nullopt;
}

// ---- recordings ------------------------------------------------------------------------

QCoro::Task<QList<RecordingLibraryItem>> BillingArea::fetchRecordingLibrary(QString search)
{
    // At most 40 rows are asked for, and "q" is added only when the trimmed text is not empty: "
    // refund " asks with limit=40 and q=refund, a blank search with the limit alone.
    rest::Query query{{QStringLiteral("limit"), QStringLiteral("40")}};
    const QString text = search.trimmed();
    if (!text.isEmpty())
        query.append({QStringLiteral("q"), text});
    const QUrl url = rest::url(QUrl(m_context.baseUrl()), QStringLiteral("/api/recording-library"), query);
    const rest::Operation operation = billingOp("fetchRecordingLibrary", 6s);
    const rest::Reply reply = co_await rest::send(m_context.restSession(), "GET", url, operation);
    const auto rowsOf = [operation, response = reply.response](Json body) -> std::optional<QList<RecordingLibraryItem>> {
        if (!body.is_object()) {
            rest::logFailure(operation, response, "the answer is not an object");
            return std::nullopt;
        }
        return recordsFromJson<RecordingLibraryItem>(json::arrayAt(body, "rows"));
    };
    // The rows go straight to the caller. They are not kept in m_state and no signal is sent, so
    // each search stands on its own.
    rest::Read<QList<RecordingLibraryItem>> read =
        co_await rest::readBuilt<QList<RecordingLibraryItem>>(reply, operation, rowsOf);
    // A failed read and a search without hits both give an empty list, so the caller cannot tell
    // them apart.
    co_return read.value.value_or(QList<RecordingLibraryItem>());
}

QCoro::Task<std::optional<RecordingTranscriptionPolicy>> BillingArea::fetchRecordingTranscriptionPolicy()
{
    const rest::Operation operation = billingOp("fetchRecordingTranscriptionPolicy", 5s);
    const rest::Reply reply =
        co_await m_context._send("GET", QStringLiteral("/api/recording-library/transcription-policy"), operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    // No value means the policy could not be read, which callers must keep apart from a policy
    // that is switched off.
    if (!body)
        co_return std::nullopt;
    co_return RecordingTranscriptionPolicy::fromJson(*body);
}

QCoro::Task<RecordingPolicyResult> BillingArea::updateRecordingTranscriptionPolicy(bool enabled,
                                                                                         bool autoTranscribe)
{
    Json body = Json::object();
    body["recording_transcription_enabled"] = enabled;
    // Automatic transcription cannot be on while transcription is off: a call with (false, true)
    // sends false for both.
    body["recording_auto_transcribe"] = enabled && autoTranscribe;
    const rest::Operation operation = billingOp("updateRecordingTranscriptionPolicy", 6s);
    const rest::Reply reply = co_await m_context._send(
        "PUT", QStringLiteral("/api/recording-library/transcription-policy"), operation, json::dump(body));
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        recordAnswer(QStringLiteral("Could not update policy."),
                     QStringLiteral("Unable to update transcription policy.")));
    RecordingPolicyResult result;
    result.error = outcome.error;
    // The policy handed back is the one the service answered with, not the arguments, so the
    // caller sees what is really in force.
    if (outcome.done())
        result.policy = RecordingTranscriptionPolicy::fromJson(*outcome.body);
    co_return result;
}

QCoro::Task<RecordingTranscriptResult> BillingArea::transcribeRecording(QString callId)
{
    if (callId.isEmpty()) {
        // Without an id the path would lead to another endpoint of the library.
        RecordingTranscriptResult refused;
        refused.error = QStringLiteral("Transcription failed.");
        co_return refused;
    }
    // The transcript is read from the answer to this very request, so the wait is the longest of
    // these methods, 25 s, against 6 s for fetching an existing one.
    const rest::Operation operation = billingOp("transcribeRecording", 25s);
    // The request carries an empty JSON object as its body, since there are no options to pass.
    const QByteArray empty = json::dump(Json::object());
    const rest::Reply reply =
        co_await m_context._send("POST", recordingLibraryPath(callId, "/transcribe"), operation, empty);
    co_return transcriptFrom(reply, operation, QStringLiteral("Transcription failed."),
                             QStringLiteral("Could not transcribe recording right now."));
}

QCoro::Task<RecordingTranscriptResult> BillingArea::fetchRecordingTranscript(QString callId)
{
    // Returns the same text as a refusal by the service, so the caller needs no separate case for
    // a missing id.
    if (callId.isEmpty()) {
        // Without an id the path would lead to another endpoint of the library.
        RecordingTranscriptResult refused;
        refused.error = QStringLiteral("No transcript available yet.");
        co_return refused;
    }
    const rest::Operation operation = billingOp("fetchRecordingTranscript", 6s);
    const rest::Reply reply = co_await m_context._send("GET", recordingLibraryPath(callId, "/transcript"), operation);
    co_return transcriptFrom(reply, operation, QStringLiteral("No transcript available yet."),
                             QStringLiteral("Could not load transcript."));
}

QCoro::Task<RecordingShareLinkResult> BillingArea::createRecordingShareLink(QString callId)
{
    Json body = Json::object();
    body["call_uuid"] = json::str(callId);
    // The link is asked for with a fixed term of 7 days; callers have no parameter to change it.
    body["days"] = 7;
    const rest::Operation operation = billingOp("createRecordingShareLink", 6s);
    const rest::Reply reply =
        co_await m_context._send("POST", QStringLiteral("/api/recording-shares"), operation, json::dump(body));
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        recordAnswer(QStringLiteral("Could not create share link."),
                     QStringLiteral("Unable to create share link right now."), false));
    RecordingShareLinkResult result;
    result.error = outcome.error;
    // The address stays unset if a successful answer carries no readable "url". A caller must
    // therefore test url itself and not conclude from a missing error that there is a link.
    if (outcome.done())
        result.url = asOptStr(json::get(*outcome.body, "url"));
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> BillingArea::fetchRecordingBytes(QString callId)
{
    const QString id = streamId(callId);
    // Without an id the address would be the recordings list itself.
    if (id.isEmpty())
        co_return std::nullopt;
    // Not const like the others, because its size limit is raised below. One channel at 16,000
    // samples of 2 bytes over 3,600 s makes 115,200,000 bytes; the limit of 134,217,728 leaves
    // room for about 69 minutes.
    rest::Operation operation = billingOp("fetchRecordingBytes", 20s);
    // An hour's call recorded as 16 kHz 16-bit WAV is about 115 MB: far above the limit of
    // other answers, which would refuse any long call's recording.
    operation.maxAnswerBytes = 128 * 1024 * 1024;
    // The id is appended without escaping, which works because streamId leaves only letters,
    // digits, "_" and "-".
    const QUrl url = m_context.serviceUrl(QStringLiteral("/api/recordings/") + id);
    std::optional<QByteArray> bytes = co_await fetchAudioBytes(m_context.restSession(), url, operation);
    co_return bytes;
}

} // namespace quorvex
