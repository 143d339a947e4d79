// Tenant wallets and limits, top-ups, plan usage, call rates, voicemail, CRM contacts and
// notes, and the recording library, on the real controller against the fake service; the
// sample tenant's billing data through the same controller.

#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "controller/operation_table.h"
#include "sample-service/sample_service.h"
#include "support/test_main.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Expected texts are compared whole, so a change of wording in the controller must be repeated
// here. This one is the unreachable-service outcome of both saving limits and topping up.
const QString kBillingNotSaved = QStringLiteral("Not saved: could not reach the server. Check your connection and try again.");
// Expected in two situations: the service refuses the delete without giving a reason, and the
// voicemail has an id made locally, where no request is sent at all. A reason given by the service
// replaces this text.
const QString kVoicemailRefused = QStringLiteral("Could not delete this voicemail. It is still in your list.");
const QString kVoicemailOffline =
    QStringLiteral("Voicemail not deleted: could not reach the server. Check your connection and try again.");

QString names(const QList<TenantBilling>& tenants)
{
    QStringList out;
    for (const auto& t : tenants)
        out.append(t.companyName);
    return out.join(QLatin1Char(','));
}

// A star after an id marks a voicemail as read, so a single string compare checks ids, order and
// read state together: "v1*,v2" is a read v1 followed by an unread v2.
QString voicemailIds(const QList<VoicemailItem>& voicemails)
{
    QStringList out;
    for (const auto& v : voicemails)
        out.append(v.id + (v.isRead ? QStringLiteral("*") : QString()));
    return out.join(QLatin1Char(','));
}

// The save calls return an error text or nothing, so for them "none" is the expected value of a
// success.
QString billingText(const std::optional<QString>& text) { return text.value_or(QStringLiteral("none")); }

// No value becomes "none" while an empty array would become an empty string, so the two cannot be
// mistaken for each other. The fetchRecordingBytes row relies on this: an empty 200 answer must
// come back as no value.
QString bytesText(const std::optional<QByteArray>& bytes)
{
    return bytes ? QString::fromLatin1(*bytes) : QStringLiteral("none");
}

// Deleting a voicemail returns no result of its own, so its failure is read from the controller's
// last action error. An invalid variant, meaning that there is no error, reads as "none".
QString lastError(QuorvexController& c)
{
    const QVariant error = c.takeLastActionError();
    return error.isValid() ? error.toString() : QStringLiteral("none");
}

// The blanks around the texts are deliberate input. On sending, they are trimmed from all the
// texts except tier, which must arrive as " Gold ", and the secondary phone of one blank becomes
// empty. The country is left unset and travels as an empty text. Changes here must be matched in
// the exact body expected by savingAContactSendsTrimmedTextsAndRereads.
CrmContactDraft sampleContact()
{
    CrmContactDraft d;
    d.phone = QStringLiteral(" +1 503 555 0164 ");
    d.contactName = QStringLiteral(" Priya Raman ");
    d.company = QStringLiteral("Raman Design ");
    d.email = QStringLiteral(" priya.r@example.com");
    d.address = QStringLiteral("12 Oak St ");
    d.city = QStringLiteral(" Portland");
    d.jobTitle = QStringLiteral(" Owner ");
    d.secondaryPhone = QStringLiteral(" ");
    d.tier = QStringLiteral(" Gold ");
    return d;
}

// The number, contact name, email and note are trimmed on sending, while the disposition tag keeps
// its blanks. The null company and address, and the fields not set here, must travel as empty
// texts. The call id is optional, and savingANoteSendsTwelveTexts resets it to check that case.
CrmNoteDraft sampleNote()
{
    CrmNoteDraft n;
    n.number = QStringLiteral(" +15035550187 ");
    n.callId = QStringLiteral("sip_1715");
    n.contactName = QStringLiteral(" Maria Lopez ");
    n.company = QString();
    n.email = QStringLiteral("maria@example.com ");
    n.address = QString();
    n.dispositionTag = QStringLiteral(" Rescheduled ");
    n.note = QStringLiteral(" Moved to May 21. ");
    return n;
}

// Every operation of the area that sends a request, with what the Parts give for it.
const std::vector<OperationCase>& billingOperations()
{
    // Built once and returned by reference, so the index that requests_data puts in a row points
    // at the same case when requests runs. Each row gives an accepted answer, a refused one and
    // the text expected for each, then the text expected when the service cannot be reached. The
    // lambda makes the call and turns its outcome into that text.
    static const std::vector<OperationCase> cases = {
        {"fetchBillingData", "GET", "/api/tenants", "", {}, 5,
         200, R"({"tenants":[{"id":"t1","company_name":"Harbor View"}]})", "Harbor View",
         500, R"({"error":"down"})", "Harbor View", "Harbor View",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The call returns nothing, so the outcome is read from the stored tenants. The 500
             // answer carries no tenants, so expecting "Harbor View" after it checks that a failed
             // read keeps the list already held.
             co_await c.billing()->fetchBillingData();
             co_return names(c.billing()->tenants());
         }},
        {"allocateTenantBillingLimits", "PUT", "/api/tenants/t 1/billing", "",
         {"billing_mode", "monthly_budget_limit", "credit_limit", "daily_spend_limit"}, 8,
         204, "", "Updated Tenant (POSTPAID) budget & spend caps.",
         422, "{}", "Could not update billing limits (422).", kBillingNotSaved,
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The 204 with no body counts as saved. The notice says "Tenant" here, where
             // allocatedLimitsOutliveRowsWithoutAMode, with the row loaded first, gets the company
             // name instead. The mode is sent in lower case but shown in capitals.
             const QString text = co_await c.billing()->allocateTenantBillingLimits(QStringLiteral("t 1"), QStringLiteral("postpaid"),
                                                                        900, 2500, 80);
             co_return text;
         }},
        {"topUpWallet", "POST", "/api/wallet/topup", "", {"tenant_id", "amount", "description"}, 8,
         200, R"({"ok":true})", "Credited $25.50 to the wallet.",
         402, R"({"error":"Card declined"})", "Card declined", kBillingNotSaved,
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The amount 25.5 must read "$25.50" in the notice, with two decimals. On a refusal
             // the service's own "Card declined" is passed on instead of a general text.
             const QString text = co_await c.billing()->topUpWallet(QStringLiteral("t1"), 25.5, QStringLiteral("Front desk"));
             co_return text;
         }},
        {"fetchPlanUsage", "GET", "/api/plan/current", "", {}, 8,
         200, R"({"plan":{"name":"Clinic Pro 25"},"usage":{"extensions":18,"max_extensions":25}})", "Clinic Pro 25 18/25",
         200, R"({"plan":{"name":"Other"},"usage":null})", "Clinic Pro 25 18/25", "Clinic Pro 25 18/25",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The refused case is a 200 whose usage is null. Its plan name "Other" must not show
             // either: without usage the whole answer is ignored and the earlier plan stays.
             co_await c.billing()->fetchPlanUsage();
             const auto& usage = c.billing()->planUsage();
             if (!usage)
                 co_return QStringLiteral("none");
             // The maximum is optional. A missing one prints as -1, so it cannot be mistaken for a
             // real limit of 0.
             co_return usage->packageName + QStringLiteral(" %1/%2").arg(usage->extensionsUsed).arg(usage->maxExtensions.value_or(-1));
         }},
        {"fetchGlobalRates", "GET", "/api/mobile/rates", "", {}, 6,
         200, R"({"rates":[{"destination_prefix":"+44"}],"balance":{"wallet_balance":"12.5","billing_type":"postpaid"}})",
         "+44 12.5 postpaid",
         200, R"({"rates":{"+1":1},"balance":{"wallet_balance":"99"}})", "+44 12.5 postpaid", "+44 12.5 postpaid",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The balance arrives as the text "12.5" and must be read as a number. In the second
             // answer the rates are an object instead of a list, which discards the answer whole:
             // its balance of 99 must not replace 12.5.
             co_await c.billing()->fetchGlobalRates();
             QStringList prefixes;
             for (const auto& r : c.billing()->globalRates())
                 prefixes.append(r.destinationPrefix);
             co_return prefixes.join(QLatin1Char(',')) + QStringLiteral(" %1 ").arg(c.billing()->walletBalance()) + c.billing()->billingType();
         }},
        {"fetchVoicemails", "GET", "/api/voicemails", "", {}, 6,
         200, R"([{"id":"v1"},"x",{"id":"v2","is_read":true}])", "v1,v2*",
         404, "[]", "v1,v2*", "v1,v2*",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The entry "x" is no object and is skipped. The 404 carries an empty list, which
             // with a 200 would clear the voicemails, so keeping "v1,v2*" shows that the status is
             // looked at before the body.
             co_await c.billing()->fetchVoicemails();
             co_return voicemailIds(c.billing()->voicemails());
         }},
        {"markVoicemailRead", "PUT", "/api/voicemails/v1/read", "", {"is_read"}, 5,
         200, "{}", "done", 500, "{}", "done", "done",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // This call reports no failure to its caller, so all three outcomes end in "done" and
             // the row checks the request itself. What happens to the list is checked in
             // markingReadIsLocalFirstAndStays.
             co_await c.billing()->markVoicemailRead(QStringLiteral("v1"));
             co_return QStringLiteral("done");
         }},
        {"fetchVoicemailAudioBytes", "GET", "/api/voicemails/v1/audio", "", {}, 10,
         200, "RIFF-audio", "RIFF-audio", 404, "RIFF-audio", "none", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The 404 carries the same bytes as the accepted answer, so "none" can come only from
             // the status: the body of a refusal must not be handed on as audio.
             const std::optional<QByteArray> bytes = co_await c.billing()->fetchVoicemailAudioBytes(QStringLiteral("v1"));
             co_return bytesText(bytes);
         }},
        {"deleteVoicemail", "DELETE", "/api/voicemails/v1", "", {}, 5,
         200, "{}", "none", 500, "{}", kVoicemailRefused, kVoicemailOffline,
         [](QuorvexController& c) -> QCoro::Task<QString> {
             co_await c.billing()->deleteVoicemail(QStringLiteral("v1"));
             co_return lastError(c);
         }},
        {"fetchCrmContacts", "GET", "/api/mobile/crm/contacts", "", {}, 6,
         200, R"({"contacts":[{"display_name":"Ann"},{"display_name":"Bo"}]})", "Ann,Bo",
         200, R"({"contacts":"none"})", "Ann,Bo", "Ann,Bo",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // A "contacts" that is not a list leaves the old contacts in place. This differs from
             // an answer with no "contacts" at all, which empties the list, as crmContacts checks.
             co_await c.billing()->fetchCrmContacts();
             QStringList out;
             for (const auto& contact : c.billing()->crmContacts())
                 out.append(contact.displayName);
             co_return out.join(QLatin1Char(','));
         }},
        {"saveCrmContact", "POST", "/api/mobile/crm/contacts", "",
         {"phone", "contact_name", "company", "email", "address", "city", "country", "job_title", "secondary_phone", "tier"}, 6,
         201, "", "none", 400, R"({"error":"Phone taken"})", "Phone taken", "Network error saving contact",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<QString> error = co_await c.billing()->saveCrmContact(sampleContact());
             co_return billingText(error);
         }},
        {"saveCrmNote", "POST", "/api/mobile/crm/notes", "",
         {"number", "call_uuid", "contact_name", "company", "email", "address", "city", "country", "job_title", "tier",
          "disposition_tag", "note"}, 6,
         200, "{}", "none", 500, "{}", "Could not save note", "Network error saving CRM note",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<QString> error = co_await c.billing()->saveCrmNote(sampleNote());
             co_return billingText(error);
         }},
        {"fetchRecordingLibrary", "GET", "/api/recording-library", "limit=40&q=molar%20pain%2Bx", {}, 6,
         200, R"({"rows":[{"call_uuid":"r1"},7,{"call_uuid":"r2"}]})", "r1,r2",
         500, R"({"rows":[]})", "", "",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The search text is trimmed and then percent-encoded, so "  molar pain+x " becomes
             // molar%20pain%2Bx. The plus has to be encoded because a bare one in a query is
             // commonly read as a blank. The rows are returned to the caller, so a failure gives
             // an empty list and no earlier one.
             const QList<RecordingLibraryItem> rows = co_await c.billing()->fetchRecordingLibrary(QStringLiteral("  molar pain+x "));
             QStringList out;
             for (const auto& row : rows)
                 out.append(row.callUuid);
             co_return out.join(QLatin1Char(','));
         }},
        {"fetchRecordingTranscriptionPolicy", "GET", "/api/recording-library/transcription-policy", "", {}, 5,
         200, R"({"recording_transcription_enabled":true})", "on/off", 403, "{}", "none", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The answer leaves out the automatic setting, which must then read as off: hence
             // "on/off".
             const std::optional<RecordingTranscriptionPolicy> policy = co_await c.billing()->fetchRecordingTranscriptionPolicy();
             if (!policy)
                 co_return QStringLiteral("none");
             co_return QString::fromLatin1(policy->enabled ? "on" : "off") + QLatin1Char('/')
                 + QString::fromLatin1(policy->autoTranscribe ? "on" : "off");
         }},
        {"updateRecordingTranscriptionPolicy", "PUT", "/api/recording-library/transcription-policy", "",
         {"recording_transcription_enabled", "recording_auto_transcribe"}, 6,
         200, "", "policy off/off", 201, R"({"recording_transcription_enabled":true})", "Could not update policy.",
         "Unable to update transcription policy.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // Both settings are asked for as on, yet the empty 200 answer must give "off/off":
             // the result is read from the answer, not copied from the request. A 201 counts as a
             // refusal here even with a readable policy in its body.
             const RecordingPolicyResult r = co_await c.billing()->updateRecordingTranscriptionPolicy(true, true);
             if (r.error)
                 co_return *r.error;
             // The policy is dereferenced only after the error has been ruled out, since a failed
             // update need not carry one.
             co_return QStringLiteral("policy ") + QString::fromLatin1(r.policy->enabled ? "on" : "off") + QLatin1Char('/')
                 + QString::fromLatin1(r.policy->autoTranscribe ? "on" : "off");
         }},
        {"transcribeRecording", "POST", "/api/recording-library/r 1/transcribe", "", {}, 25,
         200, R"({"transcript":"Hello","qa_score":91})", "Hello 91", 409, R"({"error":"Already running"})",
         "Already running", "Could not transcribe recording right now.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The blank in "r 1" checks that an id is carried through the path intact. A refusal
             // with a reason gives that reason, and an unreachable service gives the general text.
             const RecordingTranscriptResult r = co_await c.billing()->transcribeRecording(QStringLiteral("r 1"));
             if (r.error)
                 co_return *r.error;
             co_return r.detail->transcript + QStringLiteral(" %1").arg(r.detail->qaScore);
         }},
        {"fetchRecordingTranscript", "GET", "/api/recording-library/r1/transcript", "", {}, 6,
         200, "", " 0", 404, "", "No transcript available yet.", "Could not load transcript.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // An empty 200 body is accepted as a detail with nothing in it, so the expected text
             // is an empty transcript followed by " 0". The 404, also with an empty body, gives an
             // error text instead.
             const RecordingTranscriptResult r = co_await c.billing()->fetchRecordingTranscript(QStringLiteral("r1"));
             if (r.error)
                 co_return *r.error;
             co_return r.detail->transcript + QStringLiteral(" %1").arg(r.detail->qaScore);
         }},
        {"createRecordingShareLink", "POST", "/api/recording-shares", "", {"call_uuid", "days"}, 6,
         201, "{\"url\":\"https:\\/\\/share.test\\/r\\/abc\"}", "https://share.test/r/abc",
         500, "", "Could not create share link.", "Unable to create share link right now.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The answer writes its slashes as "\/", which JSON allows, and the link must come
             // out with plain ones. "neither" stands for a success that carried no link, a case
             // recordAnswers covers.
             const RecordingShareLinkResult r = co_await c.billing()->createRecordingShareLink(QStringLiteral("r1"));
             co_return r.error.value_or(r.url.value_or(QStringLiteral("neither")));
         }},
        {"fetchRecordingBytes", "GET", "/api/recordings/r1", "", {}, 20,
         200, "OggS-audio", "OggS-audio", 200, "", "none", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The slash is dropped from "r/1", so the request goes to /api/recordings/r1. An
             // empty 200 body counts as no recording, which keeps a caller from trying to play
             // nothing.
             const std::optional<QByteArray> bytes = co_await c.billing()->fetchRecordingBytes(QStringLiteral("r/1"));
             co_return bytesText(bytes);
         }},
    };
    return cases;
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so a test
// starts signed in as a tenant administrator with an empty request log. The usual course is to
// register the service's answers, wait for a call on the billing area, then compare the state it
// left and the requests the service recorded.
class TestControllerBilling : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    // Kept from init because checkOperationCase needs the very token that the session was opened
    // with.
    QString token;

    // The reads that sign-in starts have all been answered (the fake service has no route
    // for them), so they change nothing any more.
    void settleRefresh(bool admin)
    {
        for (const char* path : {"/api/mobile/crm/contacts", "/api/voicemails", "/api/mobile/rates",
                                 "/api/mobile/capabilities", "/api/mobile/agora/config", "/api/team/unread"})
            QTRY_VERIFY(f.service->countOf("GET", QString::fromLatin1(path)) >= 1);
        // These two reads are made for administrators. Waiting for them in an agent's session
        // would run into the timeout, which is why the caller states the role.
        if (admin)
            for (const char* path : {"/api/wallet/transactions", "/api/plan/current"})
                QTRY_VERIFY(f.service->countOf("GET", QString::fromLatin1(path)) >= 1);
        // Clearing comes after the waits, so a read started by sign-in cannot be counted later as
        // one made by the test.
        f.service->clearRequests();
    }

    // Matches by prefix, so the closing slash matters: "/api/voicemails/" counts requests for
    // single voicemails but not the read of the list at "/api/voicemails".
    int requestsUnder(const QString& prefix) const
    {
        int count = 0;
        for (const auto& r : f.service->requests())
            count += r.path.startsWith(prefix) ? 1 : 0;
        return count;
    }

    // Sets up the list through the real fetch, so the stored items have passed the same reading as
    // in use. A JSON array replaces the whole list, even an empty one; any other shape leaves it
    // as it was.
    void loadVoicemails(const QByteArray& list)
    {
        answerWith(f, "GET", QStringLiteral("/api/voicemails"), 200, list);
        QCoro::waitFor(f.controller->billing()->fetchVoicemails());
    }

    // The body may leave out "rates" or "balance"; the part left out keeps its present value. A
    // body with both sets a known starting point for the tests that load twice.
    void loadRates(const QByteArray& answerBody)
    {
        answerWith(f, "GET", QStringLiteral("/api/mobile/rates"), 200, answerBody);
        QCoro::waitFor(f.controller->billing()->fetchGlobalRates());
    }

private Q_SLOTS:
    void init()
    {
        // The time scale of the operation table applies to all the tests here, and sampleTenant
        // sets it back to 1.0 for itself.
        f.setUp(this, kOperationTableScale);
        token = makeJwt(3600);
        // The administrator's role makes sign-in start the wallet and plan reads too, which is
        // what settleRefresh(true) then waits for.
        f.signIn(token, QStringLiteral("refresh-1"), true,
                 sampleUser(QStringLiteral("admin@sample.test"), QStringLiteral("tenant_admin")));
        settleRefresh(true);
    }
    void cleanup() { f.tearDown(); }

    void requests_data() { addOperationRows(billingOperations()); }
    void requests()
    {
        // The row carries an index and not the case itself, so the list must keep its order
        // between requests_data and here, which the static table ensures.
        QFETCH(int, index);
        checkOperationCase(f, billingOperations().at(size_t(index)), token.toUtf8());
    }

    // The last column is the exact number of requests expected for each administrator's read: 1
    // for an administrator, 0 for an agent. The three common reads are expected once for both
    // roles.
    void refreshReadsByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("adminReads");
        QTest::newRow("administrator") << "tenant_admin" << 1;
        QTest::newRow("agent") << "agent" << 0;
    }
    void refreshReadsByRole()
    {
        QFETCH(QString, role);
        QFETCH(int, adminReads);
        // The session opened by init is that of an administrator, so it is ended before signing in
        // with the role under test.
        QCoro::waitFor(f.controller->logout());
        f.signIn(makeJwt(3600), QStringLiteral("refresh-2"), true, sampleUser(QStringLiteral("x@sample.test"), role));
        settleRefresh(adminReads > 0);
        // settleRefresh has just cleared the log, so the counts below belong to this refresh
        // alone. That is why they can be exact, where settleRefresh itself asks for at least one.
        QCoro::waitFor(f.controller->refreshAllData());
        for (const char* path : {"/api/mobile/crm/contacts", "/api/voicemails", "/api/mobile/rates"})
            QCOMPARE(f.service->countOf("GET", QString::fromLatin1(path)), 1);
        for (const char* path : {"/api/tenants", "/api/wallet/transactions", "/api/plan/current"})
            QCOMPARE(f.service->countOf("GET", QString::fromLatin1(path)), adminReads);
    }

    // Each row is a number as typed and the rate it must find. "00 (44) 20-7946 0321" loses its
    // blanks, dashes and brackets, the leading 00 becomes +, and +442079460321 then matches +4420.
    // "1001" is too short to gain a +, so it must not match the rate for +1001, and a lone "4"
    // must not match +4.
    void rateMatching_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("country");
        QTest::newRow("00 with blanks, dashes and brackets") << "00 (44) 20-7946 0321" << "London";
        QTest::newRow("national 07 becomes +44 7") << "07700 900123" << "UK Mobile";
        QTest::newRow("national 020 becomes +44 20") << "020 7946 0321" << "London";
        QTest::newRow("nine digits gain a +") << "442079460" << "London";
        QTest::newRow("longest prefix wins") << "+4420 1234" << "London";
        QTest::newRow("first of equal prefixes") << "+44 1632 960001" << "United Kingdom";
        QTest::newRow("extension stays as it is") << "1001" << "none";
        QTest::newRow("one character matches nothing") << " 4 " << "none";
        QTest::newRow("a rate without a prefix is the + of everywhere") << "+81 3 1234 5678" << "Anywhere";
    }
    void rateMatching()
    {
        QFETCH(QString, number);
        QFETCH(QString, country);
        // The order of the rates is part of the test. London comes after the shorter prefixes, so
        // length and not position decides; of the two +44 rates the first must win. London's
        // prefix has blanks around it that must be trimmed. The prefix made of blanks counts as
        // "+", which matches any international number but loses to every longer match.
        loadRates(R"({"rates":[{"country_name":"Everywhere 4","destination_prefix":"+4"},)"
                  R"({"country_name":"United Kingdom","destination_prefix":"+44"},)"
                  R"({"country_name":"UK duplicate","destination_prefix":"+44"},)"
                  R"({"country_name":"UK Mobile","destination_prefix":"+447"},)"
                  R"({"country_name":"Anywhere","destination_prefix":"  "},)"
                  R"({"country_name":"London","destination_prefix":" +4420 "},)"
                  R"({"country_name":"Extension","destination_prefix":"+1001"}]})");
        const std::optional<GlobalRateItem> rate = f.controller->billing()->matchRateForNumber(number);
        QCOMPARE(rate ? rate->countryName : QStringLiteral("none"), country);
        // QML asks by the same name and gets the rate or undefined.
        const QVariant fromQml = f.controller->billing()->matchRateForNumber(QVariant(number));
        QCOMPARE(fromQml.isValid(), rate.has_value());
    }

    // The minutes are the balance divided by the rate, rounded down: 10 / 0.03 is 333.3, so 333. A
    // rate that is zero, negative or not a number gives 0 rather than an infinite or negative
    // count, and so does a balance of zero or less.
    void estimatedMinutes_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("minutes");
        QTest::newRow("10 at 0.03") << "10" << 0.03 << 333;
        QTest::newRow("zero rate") << "10" << 0.0 << 0;
        QTest::newRow("negative rate") << "10" << -0.5 << 0;
        QTest::newRow("zero balance") << "0" << 0.03 << 0;
        QTest::newRow("negative balance") << "-4" << 0.03 << 0;
        QTest::newRow("not a number") << "10" << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void estimatedMinutes()
    {
        QFETCH(QString, balance);
        QFETCH(double, rate);
        QFETCH(int, minutes);
        // The balance goes in as text, giving for example {"balance":{"wallet_balance":"10"}}.
        // There are no rates in it, because the rate is passed straight to the call.
        loadRates(QByteArray(R"({"balance":{"wallet_balance":")") + balance.toLatin1() + "\"}}");
        QCOMPARE(f.controller->billing()->estimatedMinutesForRate(rate), minutes);
    }

    void recordingStreamUrlKeepsOnlyIdCharacters()
    {
        // The slashes, dots and blank are dropped, leaving "abcde", so an id cannot step out of
        // the recordings path. In the second example the accented letter and the question mark go,
        // while the underscore and the hyphen stay.
        const QString url = f.controller->billing()->recordingStreamUrl(QStringLiteral("abc/../d e"));
        QVERIFY(url.startsWith(f.controller->baseUrl()));
        QVERIFY(url.endsWith(QStringLiteral("/api/recordings/abcde")));
        QVERIFY(f.controller->billing()->recordingStreamUrl(QStringLiteral("ré_c-1?x")).endsWith(QStringLiteral("/api/recordings/r_c-1x")));
        // An id of nothing but other characters would name the recordings list: nothing is fetched.
        QVERIFY(!QCoro::waitFor(f.controller->billing()->fetchRecordingBytes(QStringLiteral("/../"))));
        QCOMPARE(requestsUnder(QStringLiteral("/api/recordings/")), 0);
    }

    // A long call's recording is larger than any other answer may be; it is still read whole.
    void longRecordingsAreRead()
    {
        const QByteArray audio(24 * 1024 * 1024, 'a');
        f.service->on("GET", QStringLiteral("/api/recordings/long_call"), Reply::text(200, audio, "audio/wav"));
        const std::optional<QByteArray> bytes =
            QCoro::waitFor(f.controller->billing()->fetchRecordingBytes(QStringLiteral("long_call")));
        QVERIFY(bytes);
        // The body is 24 MiB, so comparing sizes is enough to show that nothing was cut off.
        QCOMPARE(bytes->size(), audio.size());
    }

    void emptyTenantAnswerKeepsTenantsButReadsTheLedger()
    {
        // Two tenants are loaded first, so that the empty answer further down has something it
        // could wrongly clear.
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200, R"([{"id":"t1"},{"id":"t2"}])");
        QCoro::waitFor(f.controller->billing()->fetchBillingData());
        QCOMPARE(f.controller->billing()->tenants().size(), 2);

        // The health check failed meanwhile; an empty answer leaves that alone.
        answerWith(f, "GET", QStringLiteral("/api/health"), 503, "{}");
        QVERIFY(!QCoro::waitFor(f.controller->checkGatewayHealth()));
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200, R"({"tenants":[]})");
        // The ledger has three entries, one of them no object, so two must be stored. The amount
        // -0.0293 has to survive unrounded, since charges can be smaller than a cent.
        answerWith(f, "GET", QStringLiteral("/api/wallet/transactions"), 200,
               R"([{"tenant_id":"t1","amount":-0.0293},"x",{"tenant_id":"t2","amount":25}])");
        // The spy starts after the first fetch, so the single notification checked below covers
        // the second one, in which the tenants stay and the ledger changes.
        QSignalSpy billing(f.controller->billing(), &BillingArea::changed);
        QCoro::waitFor(f.controller->billing()->fetchBillingData());
        QCOMPARE(f.controller->billing()->tenants().size(), 2);
        QVERIFY(!f.controller->gatewayHealthy());
        QCOMPARE(f.controller->billing()->transactions().size(), 2);
        QCOMPARE(f.controller->billing()->transactions()[0].amount, -0.0293);
        QCOMPARE(billing.count(), 1);

        // An empty ledger keeps the old one; rows, even of non-objects, mark the gateway healthy.
        answerWith(f, "GET", QStringLiteral("/api/wallet/transactions"), 200, "[]");
        // This answer is a bare list, while the one before wrapped it in "tenants": both shapes
        // are accepted. The first entry is skipped, which leaves one tenant.
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200, R"(["x",{"id":"t9"}])");
        QCoro::waitFor(f.controller->billing()->fetchBillingData());
        QCOMPARE(f.controller->billing()->transactions().size(), 2);
        QCOMPARE(f.controller->billing()->tenants().size(), 1);
        // Position 1 reads the second row's fallbacks: postpaid with a credit line.
        QCOMPARE(f.controller->billing()->tenants()[0].billingMode, QStringLiteral("postpaid"));
        // The number in the fallback name is the row's position in the answer plus one, counting
        // the skipped "x": position 1 gives "Enterprise Tenant 2", although the tenant is first in
        // the stored list.
        QCOMPARE(f.controller->billing()->tenants()[0].companyName, QStringLiteral("Enterprise Tenant 2"));
        QVERIFY(f.controller->gatewayHealthy());
    }

    // A saved allocation is remembered and laid over later rows of that tenant as long as they
    // carry no billing mode. The test goes through the three kinds of row in turn: no mode, a null
    // mode, and a mode that is named, which ends the overlay.
    void allocatedLimitsOutliveRowsWithoutAMode()
    {
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200,
               R"([{"id":"t1","company_name":"Harbor View","billing_mode":"prepaid","monthly_budget_limit":800}])");
        // Loading the row first gives the area the company name that the notice must contain.
        QCoro::waitFor(f.controller->billing()->fetchBillingData());
        answerWith(f, "PUT", QStringLiteral("/api/tenants/t1/billing"), 200, "{}");
        // The refetch after saving still carries no mode: the allocation shows.
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200,
               R"([{"id":"t1","company_name":"Harbor View","wallet_balance":96.8,"monthly_budget_limit":800}])");
        const QString text = QCoro::waitFor(
            f.controller->billing()->allocateTenantBillingLimits(QStringLiteral("t1"), QStringLiteral("postpaid"), 1200, 2500, 90));
        QCOMPARE(text, QStringLiteral("Updated Harbor View (POSTPAID) budget & spend caps."));
        const QByteArray sent = f.service->requestsTo("PUT", QStringLiteral("/api/tenants/t1/billing"))[0].body;
        // Compared as bytes, which fixes the order of the keys and the two decimals: the 1200
        // passed in goes out as 1200.00.
        QCOMPARE(sent, QByteArray(R"({"billing_mode":"postpaid","monthly_budget_limit":1200.00,"credit_limit":2500.00,"daily_spend_limit":90.00})"));
        TenantBilling t = f.controller->billing()->tenants()[0];
        QCOMPARE(t.billingMode, QStringLiteral("postpaid"));
        // The refetched row still says 800, so 1200 can come only from the remembered allocation.
        QCOMPARE(t.monthlyBudgetLimit, 1200.0);
        QCOMPARE(t.creditLimit, 2500.0);
        QCOMPARE(t.dailySpendLimit, 90.0);
        QCOMPARE(t.walletBalance, 96.8); // the server's own values stay the server's

        // "billing_mode": null counts as absent; the aliases do not count as present.
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200,
               R"([{"id":"t1","billing_mode":null,"plan_type":"prepaid","monthly_budget_limit":10}])");
        QCoro::waitFor(f.controller->billing()->fetchBillingData());
        // The row offers 10 as the budget and "prepaid" as its plan type. Neither may win, because
        // "billing_mode" itself is null, so the allocated 1200 and postpaid remain.
        QCOMPARE(f.controller->billing()->tenants()[0].monthlyBudgetLimit, 1200.0);
        QCOMPARE(f.controller->billing()->tenants()[0].billingMode, QStringLiteral("postpaid"));

        // A row that names its mode is the server's word.
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200,
               R"([{"id":"t1","billing_mode":"Prepaid","monthly_budget_limit":700,"credit_limit":0}])");
        QCoro::waitFor(f.controller->billing()->fetchBillingData());
        t = f.controller->billing()->tenants()[0];
        // "Prepaid" is stored in lower case. The credit limit of 0 must also be taken over: a zero
        // sent by the service is a value and not a gap to be filled with the allocated 2500.
        QCOMPARE(t.billingMode, QStringLiteral("prepaid"));
        QCOMPARE(t.monthlyBudgetLimit, 700.0);
        QCOMPARE(t.creditLimit, 0.0);
    }

    // Mend: an amount that is not a finite number would travel as null, and the area took
    // whatever its caller gave (a top-up of -25 credited "$-25.00"): it refuses what the
    // sheets refuse, unsent, whoever asks.
    void amountsTheSheetsRefuseAreRefusedUnsent_data()
    {
        // 1e308 and minus ten trillion are finite, so the rows check a range as well as
        // finiteness. Zero and minus 25 are marked false: for them the test checks the top-up
        // alone and claims nothing about limits.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("aLimit"); // also refused as a budget, credit or spend limit
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << true;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << true;
        QTest::newRow("1e308") << 1e308 << true;
        QTest::newRow("minus ten trillion") << -1e13 << true;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("minus 25") << -25.0 << false;
    }
    void amountsTheSheetsRefuseAreRefusedUnsent()
    {
        QFETCH(double, value);
        QFETCH(bool, aLimit);
        QCOMPARE(QCoro::waitFor(f.controller->billing()->topUpWallet(QStringLiteral("t1"), value, QStringLiteral("x"))),
                 QStringLiteral("Enter a valid amount. The wallet was not credited."));
        // The right notice is not enough. The count shows that the amount was stopped before any
        // request was made.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/wallet/topup")), 0);
        if (!aLimit)
            return;
        const QString refused = QStringLiteral("Enter valid budget and spend limits. Nothing was changed.");
        // The value takes the place of the budget, the credit limit and the daily limit in turn,
        // with acceptable numbers in the other two. Each refusal can thus be due only to the field
        // under test, and the one count at the end covers all three calls.
        QCOMPARE(QCoro::waitFor(f.controller->billing()->allocateTenantBillingLimits(QStringLiteral("t1"), QStringLiteral("prepaid"),
                                                                          value, 0, 10)),
                 refused);
        QCOMPARE(QCoro::waitFor(f.controller->billing()->allocateTenantBillingLimits(QStringLiteral("t1"), QStringLiteral("prepaid"),
                                                                          10, value, 10)),
                 refused);
        QCOMPARE(QCoro::waitFor(f.controller->billing()->allocateTenantBillingLimits(QStringLiteral("t1"), QStringLiteral("prepaid"),
                                                                          10, 0, value)),
                 refused);
        QCOMPARE(f.service->countOf("PUT", QStringLiteral("/api/tenants/t1/billing")), 0);
    }

    // The tenants are read again before the top-up returns. The balance must be the 350 the
    // service reports, not a sum worked out from the 100 that was credited.
    void topUpRefetchesAndNamesTheAmount()
    {
        answerWith(f, "POST", QStringLiteral("/api/wallet/topup"), 200, "{}");
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200, R"([{"id":"t1","wallet_balance":350.0}])");
        QCOMPARE(QCoro::waitFor(f.controller->billing()->topUpWallet(QStringLiteral("t1"), 100, QStringLiteral("Card 4421"))),
                 QStringLiteral("Credited $100.00 to the wallet."));
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/wallet/topup"))[0].body,
                 QByteArray(R"({"tenant_id":"t1","amount":100.00,"description":"Card 4421"})"));
        QCOMPARE(f.controller->billing()->tenants()[0].walletBalance, 350.0);
    }

    // Mend: money goes as the decimal typed, and the notice names what the service credited.
    void moneyTravelsAsTypedAndTheCreditIsTheServices_data()
    {
        // The columns are the amount passed in, the service's answer, the digits expected in the
        // request and the notice. At least two decimals are sent, so 10.1 goes as 10.10, but
        // further digits are kept: 0.1 + 0.2 goes as 0.30000000000000004 while the notice rounds
        // it to $0.30. If the answer names a readable amount, the notice uses that; "lots" is not
        // one, so the amount sent is named.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("notice");
        QTest::newRow("ten ten") << 10.10 << QByteArray("{}") << QByteArray("10.10") << "Credited $10.10 to the wallet.";
        QTest::newRow("a sum of two tenths") << 0.1 + 0.2 << QByteArray("{}") << QByteArray("0.30000000000000004")
                                             << "Credited $0.30 to the wallet.";
        QTest::newRow("cents") << 1234567.89 << QByteArray("{}") << QByteArray("1234567.89")
                               << "Credited $1234567.89 to the wallet.";
        QTest::newRow("the service's amount") << 10.10 << QByteArray(R"({"ok":true,"amount":10})")
                                              << QByteArray("10.10") << "Credited $10.00 to the wallet.";
        QTest::newRow("an amount that is no number") << 25.0 << QByteArray(R"({"amount":"lots"})")
                                                     << QByteArray("25.00") << "Credited $25.00 to the wallet.";
    }
    void moneyTravelsAsTypedAndTheCreditIsTheServices()
    {
        QFETCH(double, amount);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, sent);
        QFETCH(QString, notice);
        answerWith(f, "POST", QStringLiteral("/api/wallet/topup"), 200, answer);
        QCOMPARE(QCoro::waitFor(f.controller->billing()->topUpWallet(QStringLiteral("t1"), amount, QStringLiteral("x"))),
                 notice);
        // The amount is spliced into the expected body as raw digits. Parsing the body instead
        // would hide a difference between 10.1 and 10.10.
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/wallet/topup")).last().body,
                 QByteArray(R"({"tenant_id":"t1","amount":)") + sent + QByteArray(R"(,"description":"x"})"));
    }

    // Each group of the area notifies through its own signal, then `changed` once; sign-out
    // notifies every group.
    void eachGroupNotifiesAlone_data()
    {
        // The groups of a row must be listed in the order of `names` in the test, because the
        // signals that fired are collected in that order and compared as a list.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("tenants and ledger") << "tenants" << QStringList{"tenantsChanged"};
        QTest::newRow("plan") << "plan" << QStringList{"planChanged"};
        QTest::newRow("rates and balance") << "rates" << QStringList{"ratesChanged"};
        QTest::newRow("voicemail") << "voicemail" << QStringList{"voicemailChanged"};
        QTest::newRow("a voicemail heard") << "heard" << QStringList{"voicemailChanged"};
        QTest::newRow("contacts") << "contacts" << QStringList{"contactsChanged"};
        QTest::newRow("sign-out")
            << "signOut" << QStringList{"tenantsChanged", "planChanged", "ratesChanged", "voicemailChanged", "contactsChanged"};
    }
    void eachGroupNotifiesAlone()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, groups);
        BillingArea* area = f.controller->billing();
        answerWith(f, "GET", QStringLiteral("/api/plan/current"), 200, R"({"usage":{"extensions":2,"max_extensions":10}})");
        // The empty rates list leaves the stored rates as they are, yet the row expects
        // ratesChanged. The signal therefore tells that an answer was taken in, not that the rates
        // differ.
        answerWith(f, "GET", QStringLiteral("/api/mobile/rates"), 200, R"({"rates":[]})");
        answerWith(f, "GET", QStringLiteral("/api/voicemails"), 200, R"([{"id":"vm_1","caller_id":"+15550100"}])");
        answerWith(f, "GET", QStringLiteral("/api/mobile/crm/contacts"), 200, R"({"contacts":[]})");
        // Marking a voicemail as heard needs vm_1 in the list. It is loaded before the spies
        // exist, so the signal of this load is not counted.
        if (action == QLatin1String("heard"))
            QCoro::waitFor(area->fetchVoicemails());
        // Sign-in's refresh has ended: a round trip sees no request but its own, so all that
        // was sent before has landed and nothing follows it.
        for (qsizetype sent = -1; sent != f.service->requests().size();) {
            sent = f.service->requests().size() + 1;
            QVERIFY(f.roundTrip());
        }
        const QStringList names{"tenantsChanged", "planChanged", "ratesChanged", "voicemailChanged", "contactsChanged"};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // The leading "2" is the code that Qt's SIGNAL macro puts before a signature, needed here
        // because the names are built at run time. The spies are held by pointer since a
        // QSignalSpy, being a QObject, cannot be copied into the vector.
        for (const QString& name : names)
            spies.push_back(std::make_unique<QSignalSpy>(area, (QByteArray("2") + name.toLatin1() + "()").constData()));
        QSignalSpy changed(area, &BillingArea::changed);

        if (action == QLatin1String("tenants"))
            QCoro::waitFor(area->fetchBillingData());
        else if (action == QLatin1String("plan"))
            QCoro::waitFor(area->fetchPlanUsage());
        else if (action == QLatin1String("rates"))
            QCoro::waitFor(area->fetchGlobalRates());
        else if (action == QLatin1String("voicemail"))
            QCoro::waitFor(area->fetchVoicemails());
        else if (action == QLatin1String("heard"))
            QCoro::waitFor(area->markVoicemailRead(QStringLiteral("vm_1")));
        else if (action == QLatin1String("contacts"))
            QCoro::waitFor(area->fetchCrmContacts());
        else
            QCoro::waitFor(f.controller->logout());

        // Sign-out notifies more than once; a read, once.
        const int times = action == QLatin1String("signOut") ? int(changed.size()) : 1;
        QVERIFY(times >= 1);
        QStringList fired;
        for (std::size_t i = 0; i < spies.size(); ++i) {
            QVERIFY2(spies[i]->size() <= times, qPrintable(names[qsizetype(i)]));
            if (!spies[i]->isEmpty())
                fired << names[qsizetype(i)];
        }
        QCOMPARE(fired, groups);
        QCOMPARE(int(changed.size()), times);
    }

    // A plan without usage leaves the value unset, which the property shows as an invalid variant.
    // Usage without a plan is enough: the name falls back to "No package yet", and 9 of 10
    // extensions counts as near the limit.
    void planUsageNeedsUsage()
    {
        answerWith(f, "GET", QStringLiteral("/api/plan/current"), 200, R"({"plan":{"name":"Clinic"}})");
        QCoro::waitFor(f.controller->billing()->fetchPlanUsage());
        QVERIFY(!f.controller->billing()->planUsage());
        QVERIFY(!f.controller->billing()->property("planUsage").isValid());
        answerWith(f, "GET", QStringLiteral("/api/plan/current"), 200, R"({"usage":{"extensions":9,"max_extensions":10}})");
        QCoro::waitFor(f.controller->billing()->fetchPlanUsage());
        QCOMPARE(f.controller->billing()->planUsage()->packageName, QStringLiteral("No package yet"));
        QVERIFY(f.controller->billing()->planUsage()->nearLimit());
    }

    // Each row is a second answer, laid over a first one that set the prefixes +1 and +44 and a
    // balance of 7.5. A balance object whose amount is missing or null means 0, but an amount that
    // cannot be read keeps 7.5.
    void ratesAndBalance_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("prefixes");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("type");
        QTest::newRow("empty rates keep the old ones") << QByteArray(R"({"rates":[]})") << "+1,+44" << 7.5 << "prepaid";
        QTest::newRow("no wallet balance is 0") << QByteArray(R"({"balance":{"billing_type":"postpaid"}})") << "+1,+44"
                                                << 0.0 << "postpaid";
        QTest::newRow("null wallet balance is 0") << QByteArray(R"({"balance":{"wallet_balance":null}})") << "+1,+44"
                                                  << 0.0 << "prepaid";
        QTest::newRow("unreadable balance keeps") << QByteArray(R"({"balance":{"wallet_balance":"n/a"}})") << "+1,+44"
                                                  << 7.5 << "prepaid";
        // The text "1e999" is beyond the range of a double. It must be treated like an unreadable
        // balance, so that no infinite amount is stored.
        QTest::newRow("infinite balance keeps") << QByteArray(R"({"balance":{"wallet_balance":"1e999"}})") << "+1,+44"
                                                << 7.5 << "prepaid";
        QTest::newRow("number balance") << QByteArray(R"({"balance":{"wallet_balance":3}})") << "+1,+44" << 3.0
                                        << "prepaid";
        QTest::newRow("balance not an object") << QByteArray(R"({"balance":"12"})") << "+1,+44" << 7.5 << "prepaid";
        // Its balance is readable, but the broken rates discard the whole answer, so 7.5 stays.
        // Leaving "rates" out altogether does not have this effect, as the rows above show.
        QTest::newRow("rates not a list: all ignored")
            << QByteArray(R"({"rates":"x","balance":{"wallet_balance":"1"}})") << "+1,+44" << 7.5 << "prepaid";
        QTest::newRow("new rates, objects only")
            << QByteArray(R"({"rates":[{"destination_prefix":"+33"},3]})") << "+33" << 7.5 << "prepaid";
    }
    void ratesAndBalance()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, prefixes);
        QFETCH(double, balance);
        QFETCH(QString, type);
        // The first load fixes the starting point and the second applies the row. Without the
        // first, "kept" could not be told from "never set".
        loadRates(R"({"rates":[{"destination_prefix":"+1"},{"destination_prefix":"+44"}],"balance":{"wallet_balance":"7.5"}})");
        loadRates(body);
        QStringList seen;
        for (const auto& r : f.controller->billing()->globalRates())
            seen.append(r.destinationPrefix);
        QCOMPARE(seen.join(QLatin1Char(',')), prefixes);
        QCOMPARE(f.controller->billing()->walletBalance(), balance);
        QCOMPARE(f.controller->billing()->billingType(), type);
    }

    void voicemailListAndUnreadCount()
    {
        // Two are unread: v1 has no flag, and the "true" of v3 is a text and not a boolean, so it
        // does not count as read. The spelling isRead is accepted for v2.
        loadVoicemails(R"([{"id":"v1"},{"id":"v2","isRead":true},{"id":"v3","is_read":"true"}])");
        QCOMPARE(f.controller->billing()->unreadVoicemailCount(), 2);
        QCOMPARE(f.controller->billing()->property("unreadVoicemailCount").toInt(), 2);
        loadVoicemails("[]"); // an empty list is the service's word too
        QVERIFY(f.controller->billing()->voicemails().isEmpty());
        loadVoicemails(R"([{"id":"v1"}])");
        loadVoicemails(R"({"voicemails":[]})"); // another shape changes nothing
        QCOMPARE(voicemailIds(f.controller->billing()->voicemails()), QStringLiteral("v1"));
    }

    void markingReadIsLocalFirstAndStays()
    {
        // The id v1 appears twice on purpose: marking it must reach both entries and leave v2
        // alone.
        loadVoicemails(R"([{"id":"v1","caller_name":"Maria"},{"id":"v2"},{"id":"v1"}])");
        answerWith(f, "PUT", QStringLiteral("/api/voicemails/v1/read"), 500, "{}");
        QSignalSpy billing(f.controller->billing(), &BillingArea::changed);
        // A QCoro task runs at once up to its first wait, so the list and the signal can be
        // checked before the task is awaited. The 500 that follows must not undo the mark.
        auto mark = f.controller->billing()->markVoicemailRead(QStringLiteral("v1"));
        QCOMPARE(billing.count(), 1); // before the request
        QCOMPARE(voicemailIds(f.controller->billing()->voicemails()), QStringLiteral("v1*,v2,v1*"));
        QCoro::waitFor(mark);
        QCOMPARE(voicemailIds(f.controller->billing()->voicemails()), QStringLiteral("v1*,v2,v1*"));
        QCOMPARE(f.controller->billing()->voicemails()[0].callerName, QStringLiteral("Maria"));
        QCOMPARE(f.service->requestsTo("PUT", QStringLiteral("/api/voicemails/v1/read"))[0].body,
                 QByteArray(R"({"is_read":true})"));
    }

    // Mend: a delete the service refuses puts the message back where it was and says so.
    void deletingAVoicemail_data()
    {
        // v2 is the middle one of three, so the column "after" also shows whether a refused delete
        // returns it to its old place. A status of -1 stands for a service that stays silent.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << 200 << QByteArray("{}") << "v1,v3" << "none";
        QTest::newRow("refused") << 403 << QByteArray("{}") << "v1,v2,v3" << kVoicemailRefused;
        QTest::newRow("refused with a reason") << 409 << QByteArray(R"({"error":"Voicemail is on legal hold."})")
                                               << "v1,v2,v3" << "Voicemail is on legal hold.";
        QTest::newRow("unreachable") << -1 << QByteArray() << "v1,v2,v3" << kVoicemailOffline;
    }
    void deletingAVoicemail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, after);
        QFETCH(QString, error);
        loadVoicemails(R"([{"id":"v1"},{"id":"v2"},{"id":"v3"}])");
        if (status > 0) {
            // A held reply is not sent until releaseHeld, which keeps the delete pending while the
            // list is looked at.
            f.service->on("DELETE", QStringLiteral("/api/voicemails/v2"), Reply::held(Reply::text(status, body)));
        } else {
            f.service->on("DELETE", QStringLiteral("/api/voicemails/v2"), Reply::silence());
        }
        // Gone at once, while the service decides.
        QString atOnce;
        // Takes the list right after the call starts and before any answer can have arrived. Both
        // branches share it, because untilTimedOut has to start the deletion itself.
        const auto remove = [&] {
            auto deletion = f.controller->billing()->deleteVoicemail(QStringLiteral("v2"));
            atOnce = voicemailIds(f.controller->billing()->voicemails());
            return deletion;
        };
        if (status > 0) {
            auto deletion = remove();
            // The request must have reached the service before the release, or there would be no
            // held reply to let go.
            QTRY_COMPARE(f.service->countOf("DELETE", QStringLiteral("/api/voicemails/v2")), 1);
            f.service->releaseHeld();
            QCoro::waitFor(deletion);
        } else {
            untilTimedOut(std::chrono::seconds(5), remove);
            // One request after the timeout shows that the delete was not sent a second time.
            QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/voicemails/v2")), 1);
        }
        QCOMPARE(atOnce, QStringLiteral("v1,v3"));
        QCOMPARE(voicemailIds(f.controller->billing()->voicemails()), after);
        QCOMPARE(lastError(*f.controller), error);
    }

    // While the delete is pending, a refresh brings v2 back in first place and adds v4. The
    // refusal must then see that v2 is already there: putting it back again would give two of
    // them, and moving it would break the order of the newer list.
    void aRefusedDeleteDoesNotDoubleWhatARefreshBroughtBack()
    {
        loadVoicemails(R"([{"id":"v1"},{"id":"v2"}])");
        f.service->on("DELETE", QStringLiteral("/api/voicemails/v2"), Reply::held(Reply::text(500, "{}")));
        auto deletion = f.controller->billing()->deleteVoicemail(QStringLiteral("v2"));
        // The delete has to be waiting at the service before the refresh starts, otherwise the two
        // would not overlap as intended.
        QTRY_COMPARE(f.service->heldCount(), 1);
        loadVoicemails(R"([{"id":"v2"},{"id":"v1"},{"id":"v4"}])");
        f.service->releaseHeld();
        QCoro::waitFor(deletion);
        QCOMPARE(voicemailIds(f.controller->billing()->voicemails()), QStringLiteral("v2,v1,v4"));
        QCOMPARE(lastError(*f.controller), kVoicemailRefused);
    }

    // A voicemail that arrives without an id is given a local one, which the service does not
    // know. Marking it as read therefore changes the list alone, its audio gives no value, and
    // deleting it is refused with the voicemail kept. The copy in `local` keeps the id valid while
    // the list changes.
    void aLocalVoicemailIdNeverReachesTheService()
    {
        loadVoicemails(R"([{"caller_id":"+15035550187"},{"id":"v2"}])");
        const VoicemailItem local = f.controller->billing()->voicemails()[0];
        QVERIFY(local.idIsLocal);
        QCoro::waitFor(f.controller->billing()->markVoicemailRead(local.id));
        QVERIFY(f.controller->billing()->voicemails()[0].isRead);
        QVERIFY(!QCoro::waitFor(f.controller->billing()->fetchVoicemailAudioBytes(local.id)));
        QCoro::waitFor(f.controller->billing()->deleteVoicemail(local.id));
        QCOMPARE(f.controller->billing()->voicemails().size(), 2);
        QCOMPARE(lastError(*f.controller), kVoicemailRefused);
        QCOMPARE(requestsUnder(QStringLiteral("/api/voicemails/")), 0); // the list read alone
    }

    void crmContacts()
    {
        // The contact carries two forms of its number, and phone_normalized must win over phone.
        // The entry "x" is skipped.
        answerWith(f, "GET", QStringLiteral("/api/mobile/crm/contacts"), 200,
               R"({"contacts":[{"phone_normalized":"+15035550187","phone":"(503) 555-0187"},"x"]})");
        QCoro::waitFor(f.controller->billing()->fetchCrmContacts());
        QCOMPARE(f.controller->billing()->crmContacts().size(), 1);
        QCOMPARE(f.controller->billing()->crmContacts()[0].phone, QStringLiteral("+15035550187"));
        answerWith(f, "GET", QStringLiteral("/api/mobile/crm/contacts"), 200, "{}");
        QCoro::waitFor(f.controller->billing()->fetchCrmContacts());
        QVERIFY(f.controller->billing()->crmContacts().isEmpty()); // no "contacts" empties the list

        QCoro::waitFor(f.controller->logout());
        // The log still holds the two earlier reads, so it is cleared to show that a signed-out
        // fetch sends nothing.
        f.service->clearRequests();
        QCoro::waitFor(f.controller->billing()->fetchCrmContacts());
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/mobile/crm/contacts")), 0);
    }

    void savingAContactSendsTrimmedTextsAndRereads()
    {
        answerWith(f, "POST", QStringLiteral("/api/mobile/crm/contacts"), 201, "");
        answerWith(f, "GET", QStringLiteral("/api/mobile/crm/contacts"), 200, R"({"contacts":[{"display_name":"Priya Raman"}]})");
        // The task returns no value, which means success even though the 201 has an empty body.
        // The contacts have been read again by the time it ends, so the new list can be checked
        // straight away.
        QVERIFY(!QCoro::waitFor(f.controller->billing()->saveCrmContact(sampleContact())));
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/mobile/crm/contacts"))[0].body,
                 QByteArray(R"({"phone":"+1 503 555 0164","contact_name":"Priya Raman","company":"Raman Design",)"
                            R"("email":"priya.r@example.com","address":"12 Oak St","city":"Portland","country":"",)"
                            R"("job_title":"Owner","secondary_phone":"","tier":" Gold "})"));
        QCOMPARE(f.controller->billing()->crmContacts()[0].displayName, QStringLiteral("Priya Raman"));
    }

    void savingANoteSendsTwelveTexts()
    {
        answerWith(f, "POST", QStringLiteral("/api/mobile/crm/notes"), 200, "{}");
        answerWith(f, "GET", QStringLiteral("/api/mobile/crm/contacts"), 200, R"({"contacts":[{"display_name":"Maria Lopez"}]})");
        QVERIFY(!QCoro::waitFor(f.controller->billing()->saveCrmNote(sampleNote())));
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/mobile/crm/notes"))[0].body,
                 QByteArray(R"({"number":"+15035550187","call_uuid":"sip_1715","contact_name":"Maria Lopez",)"
                            R"("company":"","email":"maria@example.com","address":"","city":"","country":"",)"
                            R"("job_title":"","tier":"","disposition_tag":" Rescheduled ","note":"Moved to May 21."})"));
        QCOMPARE(f.controller->billing()->crmContacts().size(), 1);
        // The caller's card is read again for the note's number before the save returns.
        const QList<RecordedRequest> lookups = f.service->requestsTo("GET", QStringLiteral("/api/mobile/crm/lookup"));
        // Exactly one lookup is expected. The raw query is still percent-encoded, so the check
        // looks for the digits without the leading plus.
        QCOMPARE(lookups.size(), 1);
        QVERIFY(lookups[0].rawQuery.contains("15035550187"));

        CrmNoteDraft withoutCall = sampleNote();
        // A missing call id must travel as an empty text. The is_string check tells this apart
        // from a null, and index 1 picks the second of the two notes sent.
        withoutCall.callId.reset();
        QCoro::waitFor(f.controller->billing()->saveCrmNote(withoutCall));
        const std::optional<Json> second = json::parse(f.service->requestsTo("POST", QStringLiteral("/api/mobile/crm/notes"))[1].body);
        QCOMPARE(textAt(*second, "call_uuid"), QString());
        QVERIFY(json::get(*second, "call_uuid")->is_string());
    }

    void crmRefusalsWithoutAnObjectReadAsUnreachable_data()
    {
        // The kind of body decides the text of a refusal. A JSON object without an error gives the
        // "Could not save" texts, while a page of HTML or an empty body reads as a network error.
        // With a success status the body is not looked at.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("note");
        QTest::newRow("object without error") << 422 << QByteArray("{}") << "Could not save contact" << "Could not save note";
        QTest::newRow("html page") << 502 << QByteArray("<html/>") << "Network error saving contact"
                                   << "Network error saving CRM note";
        QTest::newRow("empty") << 500 << QByteArray() << "Network error saving contact" << "Network error saving CRM note";
        QTest::newRow("success whatever the body") << 200 << QByteArray("<html/>") << "none" << "none";
    }
    void crmRefusalsWithoutAnObjectReadAsUnreachable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, contact);
        QFETCH(QString, note);
        answerWith(f, "POST", QStringLiteral("/api/mobile/crm/contacts"), status, body);
        answerWith(f, "POST", QStringLiteral("/api/mobile/crm/notes"), status, body);
        QCOMPARE(billingText(QCoro::waitFor(f.controller->billing()->saveCrmContact(sampleContact()))), contact);
        QCOMPARE(billingText(QCoro::waitFor(f.controller->billing()->saveCrmNote(sampleNote()))), note);
    }

    void libraryQueryWithoutSearchText()
    {
        // A search of blanks trims to nothing, and the q parameter is then left out instead of
        // being sent empty. Rows that are not a list give an empty result.
        answerWith(f, "GET", QStringLiteral("/api/recording-library"), 200, R"({"rows":"none"})");
        QVERIFY(QCoro::waitFor(f.controller->billing()->fetchRecordingLibrary(QStringLiteral("   "))).isEmpty());
        QCOMPARE(f.service->requestsTo("GET", QStringLiteral("/api/recording-library"))[0].rawQuery,
                 QStringLiteral("limit=40"));
    }

    void transcriptionTurnedOffNeverAutoTranscribes()
    {
        answerWith(f, "PUT", QStringLiteral("/api/recording-library/transcription-policy"), 200,
               R"({"recording_transcription_enabled":false})");
        // Asks for automatic transcription while transcription itself is off. The request must
        // carry false for both, so the contradictory pair does not reach the service.
        const RecordingPolicyResult r = QCoro::waitFor(f.controller->billing()->updateRecordingTranscriptionPolicy(false, true));
        QVERIFY(!r.error);
        QVERIFY(!r.policy->enabled);
        QCOMPARE(f.service->requestsTo("PUT", QStringLiteral("/api/recording-library/transcription-policy"))[0].body,
                 QByteArray(R"({"recording_transcription_enabled":false,"recording_auto_transcribe":false})"));
    }

    void recordAnswers_data()
    {
        // The same answer goes to the transcript and the share link, because the two judge it
        // differently. The transcript needs exactly 200, so a 202 reads as not available, while
        // the share link accepts any of the success statuses tried. Empty coaching notes are
        // dropped: "a", "" and "b" give "a|b".
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("share");
        QTest::newRow("detail with notes") << 200 << QByteArray(R"({"transcript":"Hi","coaching_notes":["a","","b"],"url":"u"})")
                                           << "Hi a|b" << "u";
        QTest::newRow("success without url sets neither") << 200 << QByteArray("{}") << " " << "neither";
        QTest::newRow("a list is unreadable") << 200 << QByteArray("[1]") << "Could not load transcript."
                                              << "Unable to create share link right now.";
        QTest::newRow("2xx other than 200") << 202 << QByteArray(R"({"url":"u"})") << "No transcript available yet." << "u";
        QTest::newRow("refused with reason") << 403 << QByteArray(R"({"error":"Not yours"})") << "Not yours"
                                             << "Not yours";
    }
    void recordAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, transcript);
        QFETCH(QString, share);
        answerWith(f, "GET", QStringLiteral("/api/recording-library/r1/transcript"), status, body);
        answerWith(f, "POST", QStringLiteral("/api/recording-shares"), status, body);
        const RecordingTranscriptResult t = QCoro::waitFor(f.controller->billing()->fetchRecordingTranscript(QStringLiteral("r1")));
        // Exactly one of error and detail must be set, which is what callers rely on when they
        // check the error and then use the detail.
        QCOMPARE(t.error.has_value(), !t.detail.has_value());
        // The argument of value_or is evaluated even when there is an error, so the detail has to
        // be tested before it is used.
        QCOMPARE(t.error.value_or(t.detail ? t.detail->transcript + QLatin1Char(' ') + t.detail->coachingNotes.join(QLatin1Char('|'))
                                           : QString()),
                 transcript);
        const RecordingShareLinkResult s = QCoro::waitFor(f.controller->billing()->createRecordingShareLink(QStringLiteral("r1")));
        QCOMPARE(s.error.value_or(s.url.value_or(QStringLiteral("neither"))), share);
        // The caller passes no number of days, so the 7 in the body is the default.
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/recording-shares"))[0].body,
                 QByteArray(R"({"call_uuid":"r1","days":7})"));
    }

    void signOutClearsTheUsersDataButNotTheBillingType()
    {
        // Sets a balance and a type that differ from the values after a fresh start, so that the
        // reset of one and the survival of the other can both be seen.
        loadRates(R"({"rates":[{"destination_prefix":"+1"}],"balance":{"wallet_balance":"5","billing_type":"postpaid"}})");
        loadVoicemails(R"([{"id":"v1"}])");
        answerWith(f, "GET", QStringLiteral("/api/tenants"), 200, R"([{"id":"t1"}])");
        answerWith(f, "GET", QStringLiteral("/api/plan/current"), 200, R"({"usage":{"extensions":1}})");
        QCoro::waitFor(f.controller->billing()->fetchBillingData());
        QCoro::waitFor(f.controller->billing()->fetchPlanUsage());
        // Created after the fetches so that their notifications are not counted. Sign-out may
        // notify several times, hence the check for at least one.
        QSignalSpy billing(f.controller->billing(), &BillingArea::changed);
        QCoro::waitFor(f.controller->logout());
        QVERIFY(billing.count() >= 1);
        QVERIFY(f.controller->billing()->tenants().isEmpty());
        QVERIFY(f.controller->billing()->voicemails().isEmpty());
        QVERIFY(f.controller->billing()->globalRates().isEmpty());
        QVERIFY(!f.controller->billing()->planUsage());
        QCOMPARE(f.controller->billing()->walletBalance(), 0.0);
        QCOMPARE(f.controller->billing()->billingType(), QStringLiteral("postpaid"));
    }

    void answersOfAnEndedSessionChangeNothing()
    {
        loadVoicemails(R"([{"id":"v1"}])");
        // Both answers would alter the list if they were taken in: the read would add "old", and
        // the refused delete would put v1 back and set an error. They are held until the user has
        // signed out, then let go, and must leave no trace.
        f.service->on("GET", QStringLiteral("/api/voicemails"), Reply::held(Reply::json(Json::array({Json{{"id", "old"}}}))));
        f.service->on("DELETE", QStringLiteral("/api/voicemails/v1"), Reply::held(Reply::text(500, "{}")));
        auto read = f.controller->billing()->fetchVoicemails();
        auto deletion = f.controller->billing()->deleteVoicemail(QStringLiteral("v1"));
        // Both requests must be at the service before the logout, so that they belong to the
        // session that is about to end.
        QTRY_COMPARE(f.service->heldCount(), 2);
        QCoro::waitFor(f.controller->logout());
        f.service->releaseHeld();
        QCoro::waitFor(read);
        QCoro::waitFor(deletion);
        QVERIFY(f.controller->billing()->voicemails().isEmpty());
        QCOMPARE(lastError(*f.controller), QStringLiteral("none"));
    }

    void sampleTenant()
    {
        // The sample service's areas on the same fake service, read through the real controller.
        sample::SampleState state;
        // Declared after `state`, so it runs before `state` is destroyed, including when a failed
        // check returns early from the test.
        const auto forget = qScopeGuard([this] { f.service->clearRoutes(); }); // the routes hold `state`
        for (const auto& [name, install] : sample::areas())
            install(*f.service, state);
        Timing::setScale(1.0);
        // Ends the session from init before signing in with the sample account. Login returns no
        // error text when it succeeds, hence the negation.
        QCoro::waitFor(f.controller->logout());
        QVERIFY(!QCoro::waitFor(f.controller->login(QStringLiteral("super@sample.quorvex.test"),
                                                    QStringLiteral("sample-super-1"), false)));
        QuorvexController& c = *f.controller;
        // Sign-in starts its reads in the background, so the test waits until all five groups have
        // arrived before it looks at any of them.
        QTRY_VERIFY(c.billing()->tenants().size() == 5 && c.billing()->voicemails().size() == 5 && !c.billing()->globalRates().isEmpty()
                    && !c.billing()->crmContacts().isEmpty() && c.billing()->planUsage());
        QVERIFY(c.billing()->globalRates().size() > 50);
        QCOMPARE(c.billing()->walletBalance(), 1842.35);
        QCOMPARE(c.billing()->matchRateForNumber(QStringLiteral("07700 900123"))->countryName, QStringLiteral("United Kingdom Mobile"));

        // A copy of the id is kept, because the deletion below removes the item it came from.
        const QString id = c.billing()->voicemails()[0].id;
        const std::optional<QByteArray> audio = QCoro::waitFor(c.billing()->fetchVoicemailAudioBytes(id));
        QVERIFY(audio && audio->startsWith("RIFF"));
        QCoro::waitFor(c.billing()->markVoicemailRead(id));
        QCoro::waitFor(c.billing()->deleteVoicemail(id));
        // Reads the list again so that the count of 4, down from 5, is the service's and not just
        // the local removal.
        QCoro::waitFor(c.billing()->fetchVoicemails());
        QCOMPARE(c.billing()->voicemails().size(), 4);

        const QString tenant = c.billing()->tenants()[2].id;
        QCOMPARE(QCoro::waitFor(c.billing()->topUpWallet(tenant, 50, QStringLiteral("Front desk top-up"))),
                 QStringLiteral("Credited $50.00 to the wallet."));
        // The wallet held 96.80 before the 50 was credited. The tenants and the ledger have both
        // been read again by then, and the new entry comes first in the ledger.
        QCOMPARE(c.billing()->tenants()[2].walletBalance, 146.8);
        QCOMPARE(c.billing()->transactions()[0].description, QStringLiteral("Front desk top-up"));
        // The amount is finite and positive but above the allowed range, and it gets a different
        // text from the one used for zero or for something that is not a number.
        QCOMPARE(QCoro::waitFor(c.billing()->topUpWallet(tenant, 20000, QString())),
                 QStringLiteral("Top-ups must be between $0.01 and $10,000."));

        const QList<RecordingLibraryItem> rows = QCoro::waitFor(c.billing()->fetchRecordingLibrary(QStringLiteral("0119")));
        // The search must find one row exactly. The check also guards the use of rows[0] in the
        // steps that follow.
        QCOMPARE(rows.size(), 1);
        const RecordingTranscriptResult transcribed = QCoro::waitFor(c.billing()->transcribeRecording(rows[0].callUuid));
        // On a failure the error text is printed with the check, which shows why there is no
        // transcript.
        QVERIFY2(transcribed.detail, qPrintable(transcribed.error.value_or(QString())));
        QVERIFY(!transcribed.detail->coachingNotes.isEmpty());
        const std::optional<QByteArray> recording = QCoro::waitFor(c.billing()->fetchRecordingBytes(rows[0].callUuid));
        QVERIFY(recording && recording->startsWith("RIFF"));
        QVERIFY(QCoro::waitFor(c.billing()->createRecordingShareLink(rows[0].callUuid)).url);
        QCoro::waitFor(c.logout());
    }
};

// Supplies the program's main function. The moc output is included after it because a class with
// Q_OBJECT that is defined in a .cpp file needs its generated code in the same file.
QUORVEX_TEST_MAIN(TestControllerBilling)
#include "tst_controller_billing.moc"
