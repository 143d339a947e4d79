// The server-entity records: each family's edge cases as tables in data/*.json (input
// object, factory argument, expected properties), checked through the records' QML
// properties, plus the behaviours a table cannot hold (local ids, the clock, QML access).

#include "config/app_config.h"
#include "models/comms_models.h"
#include "models/live_ops_models.h"
#include "models/ops_models.h"
#include "models/pbx_models.h"
#include "support/test_main.h"

#include <QFile>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QSequentialIterable>
#include <QSet>
#include <QTest>

#include <cmath>
#include <functional>
#include <type_traits>

using namespace quorvex;

// Every record can be built whole, field by field in declaration order.
static_assert(std::is_aggregate_v<PbxExtension> && std::is_aggregate_v<PbxIvr> && std::is_aggregate_v<PbxTimeCondition>);
// A user-declared constructor, a private non-static field or a virtual function added to one of
// these types makes it no aggregate, and this file then stops compiling.
static_assert(std::is_aggregate_v<CdrRecord> && std::is_aggregate_v<TenantBilling> && std::is_aggregate_v<AgentPresence>);
static_assert(std::is_aggregate_v<VoicemailItem> && std::is_aggregate_v<CrmCallerProfile>);

namespace {

// Reads a table straight from the source tree, the path being glued together at compile time from
// string literals. Both failures end in qFatal, which aborts the run, so a missing or broken table
// cannot pass as a test with no rows.
Json fixture(const char* name)
{
    QFile file(QStringLiteral(QUORVEX_SOURCE_DIR "/tests/models/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    auto parsed = json::parse(file.readAll());
    // The emptiness test has to come first: the parse result may hold nothing, and it is
    // dereferenced both here and on return.
    if (!parsed || !parsed->is_array())
        qFatal("fixture %s is no JSON array", name);
    return *parsed;
}

// The text must be valid JSON, since the parse result is dereferenced without a test. It is meant
// for literals written in the tests; fixture() does the checking for files.
Json recordJson(const char* text) { return *json::parse(QByteArray(text)); }

// Puts records of different types behind one QVariant, so that a single table of readers can
// return them. The meta type stays with the value, and seen() finds the properties through it.
template <class T>
QVariant wrap(const T& value) { return QVariant::fromValue(value); }

// The record named in a table row, read from `input` (with the factory's extra argument);
// an invalid QVariant when the read fails.
using Reader = std::function<QVariant(const Json& input, const Json& arg)>;
// Maps the "record" text of a table row to the function that reads it. A record type needs an
// entry here before a table can name it; otherwise checkRow() fails the row with "no reader for".
const QHash<QString, Reader>& readers()
{
    // Built once, on the first call. CallQualityReport and TenantBilling take the row's extra
    // argument as a qint64, so their rows need a numeric "arg"; LiveCallItem takes its text form;
    // the other entries ignore it.
    static const QHash<QString, Reader> table = {
        {"PbxExtension", [](const Json& j, const Json&) { return wrap(PbxExtension::fromJson(j)); }},
        {"PbxQueue", [](const Json& j, const Json&) { return wrap(PbxQueue::fromJson(j)); }},
        {"PbxRingGroup", [](const Json& j, const Json&) { return wrap(PbxRingGroup::fromJson(j)); }},
        {"PbxDid", [](const Json& j, const Json&) { return wrap(PbxDid::fromJson(j)); }},
        {"PbxIvr", [](const Json& j, const Json&) { return wrap(PbxIvr::fromJson(j)); }},
        {"PbxTimeCondition", [](const Json& j, const Json&) { return wrap(PbxTimeCondition::fromJson(j)); }},
        {"PbxOutboundRoute", [](const Json& j, const Json&) { return wrap(PbxOutboundRoute::fromJson(j)); }},
        {"PbxCarrierTrunk", [](const Json& j, const Json&) { return wrap(PbxCarrierTrunk::fromJson(j)); }},
        {"PbxBlacklistItem", [](const Json& j, const Json&) { return wrap(PbxBlacklistItem::fromJson(j)); }},
        {"PbxConference", [](const Json& j, const Json&) { return wrap(PbxConference::fromJson(j)); }},
        {"PbxRecording", [](const Json& j, const Json&) { return wrap(PbxRecording::fromJson(j)); }},
        {"AgentPresence", [](const Json& j, const Json&) { return wrap(AgentPresence::fromJson(j)); }},
        {"LiveCallItem", [](const Json& j, const Json& a) { return wrap(LiveCallItem::fromJson(j, json::textForm(a))); }},
        {"SlaBreachItem", [](const Json& j, const Json&) { return wrap(SlaBreachItem::fromJson(j)); }},
        {"CdrRecord", [](const Json& j, const Json&) { return wrap(CdrRecord::fromJson(j)); }},
        {"CallQualityReport", [](const Json& j, const Json& a) { return wrap(CallQualityReport::fromJson(j, a.get<qint64>())); }},
        {"MultilingualAnalyticsSummary", [](const Json& j, const Json&) { return wrap(MultilingualAnalyticsSummary::fromJson(j)); }},
        {"PlanUsage", [](const Json& j, const Json&) { return wrap(PlanUsage::fromJson(j)); }},
        {"TenantBilling", [](const Json& j, const Json& a) { return wrap(TenantBilling::fromJson(j, a.get<qint64>())); }},
        {"WalletTransaction", [](const Json& j, const Json&) { return wrap(WalletTransaction::fromJson(j)); }},
        {"RecordingTranscriptionPolicy", [](const Json& j, const Json&) { return wrap(RecordingTranscriptionPolicy::fromJson(j)); }},
        {"VoicemailItem", [](const Json& j, const Json&) { return wrap(VoicemailItem::fromJson(j)); }},
        {"MessageThreadItem", [](const Json& j, const Json&) { return wrap(MessageThreadItem::fromJson(j)); }},
        {"MessageBubbleItem", [](const Json& j, const Json&) { return wrap(MessageBubbleItem::fromJson(j)); }},
        {"CrmContactItem", [](const Json& j, const Json&) { return wrap(CrmContactItem::fromJson(j)); }},
        {"CrmCallerNote", [](const Json& j, const Json&) { return wrap(CrmCallerNote::fromJson(j)); }},
        {"CrmCallerProfile", [](const Json& j, const Json&) {
             // This is the one reader in the table that can report failure: its fromJson gives an
             // optional, and an empty one becomes the invalid QVariant that a row with a null
             // "expect" asks for.
             const auto p = CrmCallerProfile::fromJson(j);
             return p ? wrap(*p) : QVariant();
         }},
        {"GlobalRateItem", [](const Json& j, const Json&) { return wrap(GlobalRateItem::fromJson(j)); }},
        {"RecordingLibraryItem", [](const Json& j, const Json&) { return wrap(RecordingLibraryItem::fromJson(j)); }},
        {"RecordingTranscriptDetail", [](const Json& j, const Json&) { return wrap(RecordingTranscriptDetail::fromJson(j)); }},
        {"AiCopilotSuggestion", [](const Json& j, const Json&) { return wrap(AiCopilotSuggestion::fromJson(j)); }},
        {"VendorAiTemplate", [](const Json& j, const Json&) { return wrap(VendorAiTemplate::fromJson(j)); }},
    };
    return table;
}

// What QML would see, as JSON: gadgets by their properties, lists element by element,
// an undefined value as null.
Json seen(const QVariant& v)
{
    // An invalid variant stands for a property QML sees as undefined, so a table writes null where
    // a value is expected to be unavailable.
    if (!v.isValid())
        return nullptr;
    const QMetaType type = v.metaType();
    if (type.flags() & QMetaType::IsGadget) {
        const QMetaObject* mo = type.metaObject();
        Json out = Json::object();
        // Starting at propertyOffset() takes the properties the type declares itself and leaves
        // out those inherited from a base gadget.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            // The recursion handles gadgets, lists and maps held inside a record. constData()
            // points at the stored gadget, which is what readOnGadget() needs.
            out[p.name()] = seen(p.readOnGadget(v.constData()));
        }
        return out;
    }
    // Plain types are settled before the test for a sequence further down. A number type without a
    // case here, such as an unsigned one, falls through and ends as "<unreadable ...>".
    switch (type.id()) {
    case QMetaType::Bool:
        return v.toBool();
    // int and qint64 both become a 64-bit number, so a table need not know which of the two a
    // property uses.
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString().toStdString();
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = v.toMap();
        // {key, value} pairs read in that order, so tables can write them naturally.
        if (map.contains(QStringLiteral("key")))
            out["key"] = seen(map.value(QStringLiteral("key")));
        // QVariantMap iterates in sorted key order. "key" is skipped because it has already been
        // written above.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.key() != QLatin1String("key"))
                out[it.key().toStdString()] = seen(it.value());
        return out;
    }
    default:
        break;
    }
    // Covers lists of any element type that Qt can iterate, for instance a QList of gadgets,
    // without naming the type here.
    if (v.canConvert<QSequentialIterable>()) {
        Json out = Json::array();
        const QSequentialIterable items = v.value<QSequentialIterable>();
        for (const QVariant& item : items)
            out.push_back(seen(item));
        return out;
    }
    // An unsupported type comes back as a telling string rather than null, so a row that expects
    // null cannot match it by accident and the failure message names the type.
    return "<unreadable " + std::string(type.name()) + ">";
}

// Compares deeply and ignores the order of object keys. Where the order matters, the tests compare
// dumped text instead.
bool same(const Json& actual, const Json& expected)
{
    // Numbers must be handled before the type comparison below: JSON keeps signed, unsigned and
    // floating numbers as different types, so a property's 3 and a table's 3.0 would otherwise
    // differ.
    if (actual.is_number() && expected.is_number()) {
        const double a = actual.get<double>();
        const double e = expected.get<double>();
        // The tolerance is relative for large values and never below 1e-9: for an expected 700 it
        // is 7e-7, for an expected 0 it is 1e-9. NaN matches nothing, because a comparison with it
        // is false.
        return std::fabs(a - e) <= 1e-9 * std::max(1.0, std::fabs(e));
    }
    if (actual.type() != expected.type())
        return false;
    if (actual.is_array()) {
        if (actual.size() != expected.size())
            return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!same(actual[i], expected[i]))
                return false;
        return true;
    }
    if (actual.is_object()) {
        // Equal sizes, together with each expected key being found, mean that both objects have
        // the same keys. A nested object must therefore be written out in full in a table, unlike
        // the record itself, where checkRow() looks at the listed properties alone.
        if (actual.size() != expected.size())
            return false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!actual.contains(it.key()) || !same(actual[it.key()], it.value()))
                return false;
        return true;
    }
    return actual == expected;
}

// Replaces a placeholder by the host in force at run time, so the tables hold whatever service
// address is configured. It looks at the whole value and does not descend, so a placeholder inside
// a list or object stays as it is.
Json substitute(const Json& expected)
{
    if (expected == "$serviceHost")
        return AppConfig::serviceUrl().host().toStdString();
    if (expected == "$carrierHost")
        return PbxCarrierTrunk::defaultCarrierHost().toStdString();
    return expected;
}

// Declares the columns and adds one test row per table entry. The JSON travels as dumped text,
// which QtTest can store as an ordinary QByteArray, and checkRow() parses it again. "arg" may be
// left out and then arrives as JSON null; the other fields are required.
void addRows(const char* fixtureName)
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("arg");
    QTest::addColumn<QByteArray>("expect");
    for (const Json& row : fixture(fixtureName)) {
        const std::string name = row.at("name").get<std::string>();
        QTest::newRow(name.c_str()) << QString::fromStdString(row.at("record").get<std::string>())
                                    << json::dump(row.at("json")) << json::dump(row.value("arg", Json()))
                                    << json::dump(row.at("expect"));
    }
}

// Works as a test body because QFETCH reads the row QtTest is currently running. A failed QVERIFY2
// returns from this function and not from its caller, so a slot should do nothing after calling
// it.
void checkRow()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, arg);
    QFETCH(QByteArray, expect);
    QVERIFY2(readers().contains(record), qPrintable(QStringLiteral("no reader for ") + record));
    const QVariant value = readers().value(record)(*json::parse(input), *json::parse(arg));
    const Json expected = *json::parse(expect);
    // A null "expect" asks for a failed read. An empty object asks for a read that succeeds and
    // checks nothing more, since the loop below then has no turns.
    if (expected.is_null()) {
        QVERIFY2(!value.isValid(), "the read should have failed");
        return;
    }
    QVERIFY2(value.isValid(), "the read failed");
    const Json actual = seen(value);
    // Walks the expected properties, not the actual ones, so a row lists just those its edge case
    // is about and a new property on a record breaks no existing row.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QVERIFY2(actual.contains(it.key()), qPrintable(QStringLiteral("no property ") + QString::fromStdString(it.key())));
        const Json want = substitute(it.value());
        const Json got = actual.at(it.key());
        QVERIFY2(same(got, want), qPrintable(QStringLiteral("%1: got %2, want %3")
                                                 .arg(QString::fromStdString(it.key()), QString::fromUtf8(json::dump(got)),
                                                      QString::fromUtf8(json::dump(want)))));
    }
}

// Takes an array of [key, value] pairs rather than an object, so the table itself fixes the order
// in which the entries are inserted.
TextMap textMap(const Json& pairs)
{
    TextMap map;
    for (const Json& p : pairs)
        map.insert(QString::fromStdString(p.at(0).get<std::string>()), QString::fromStdString(p.at(1).get<std::string>()));
    return map;
}

} // namespace

// QtTest calls a slot named with "_data" first and then runs the matching slot once for each row
// it added. The three table tests differ only in their file; the slots after them cover order,
// time, environment and QML. The Q_OBJECT class sits in a .cpp file, hence the moc include at the
// end.
class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void administrationRecords_data() { addRows("pbx.json"); }
    void administrationRecords() { checkRow(); }
    void operationsRecords_data() { addRows("ops.json"); }
    void operationsRecords() { checkRow(); }
    void communicationRecords_data() { addRows("comms.json"); }
    void communicationRecords() { checkRow(); }

    // Here "keys" is the edited menu in the pair form textMap() reads, and "existing" is the
    // digit_actions object the service sent earlier.
    void ivrActionsForServer_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("expect");
        for (const Json& row : fixture("ivr_actions.json"))
            QTest::newRow(row.at("name").get<std::string>().c_str())
                << json::dump(row.at("keys")) << json::dump(row.at("existing")) << json::dump(row.at("expect"));
    }
    void ivrActionsForServer()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, expect);
        // Both inputs matter: the key texts carry the edits, while the existing object supplies
        // what those texts cannot express. The result is compared as dumped text because same()
        // would accept the keys in any order.
        const Json sent = PbxIvr::actionsForServer(textMap(*json::parse(keys)), *json::parse(existing));
        // Order included: the service's menu order and "_settings" last.
        QCOMPARE(json::dump(sent), json::dump(*json::parse(expect)));
    }

    // Follows a menu through reading and saving with no change in between, to show that entries
    // the key texts leave out still reach the service.
    void ivrSaveWithoutEditsGivesTheServiceItsMenuBack()
    {
        const PbxIvr ivr = PbxIvr::fromJson(recordJson(
            R"({"digit_actions": {"1": {"action": "transfer", "param": "700", "announce": "yes"}, "2": null, "3": "hangup", "_settings": {"retries": 2}}})"));
        // Action and parameter are joined by a colon, giving "transfer:700". The null entry for
        // "2" and "_settings" are no keys to edit, so they are absent here.
        QCOMPARE(ivr.keys, (TextMap{{"1", "transfer:700"}, {"3", "hangup"}}));
        // The untouched original keeps its four entries: "1", the null "2", "3" and "_settings".
        // Saving depends on it.
        QCOMPARE(ivr.digitActions.size(), size_t(4));
        const Json sent = PbxIvr::actionsForServer(ivr.keys, ivr.digitActions);
        // Key "1" gets back its "announce", which "transfer:700" could not carry. The bare
        // "hangup" of key "3" is widened to an object with an empty param. The null "2" follows
        // the edited keys, and "_settings" closes the object.
        QCOMPARE(json::dump(sent),
                 QByteArray(R"({"1":{"action":"transfer","param":"700","announce":"yes"},"3":{"action":"hangup","param":""},"2":null,"_settings":{"retries":2}})"));
    }

    void voicemailLocalIdsAreUniqueAndNeverServiceIds()
    {
        // The two clock readings around the parse bracket the timestamp built into each local id.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        Json list = Json::array();
        for (int i = 0; i < 2000; ++i)
            list.push_back(Json::object({{"caller_id", "+1555"}}));
        // The service's own id also begins with "vm_", so the prefix cannot tell the two kinds
        // apart; idIsLocal has to.
        list.push_back(Json::object({{"id", "vm_service"}}));
        const QList<VoicemailItem> items = recordsFromJson<VoicemailItem>(list);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(items.size(), 2001);

        QSet<QString> ids;
        // The first group is the time in milliseconds. The optional "-number" allows for several
        // ids made within the same millisecond.
        static const QRegularExpression form(QStringLiteral("^vm_(\\d+)(-\\d+)?$"));
        // Stops short of the last item, which is the one with an id from the service.
        for (qsizetype i = 0; i < 2000; ++i) {
            const VoicemailItem& v = items.at(i);
            const auto m = form.match(v.id);
            QVERIFY2(m.hasMatch(), qPrintable(v.id));
            const qint64 ms = m.captured(1).toLongLong();
            QVERIFY(ms >= before && ms <= after);
            QVERIFY(v.idIsLocal);
            // A local id must never be offered as a service id, so serviceId() is empty although
            // v.id holds text.
            QVERIFY(!v.serviceId());
            ids.insert(v.id);
        }
        QCOMPARE(ids.size(), 2000); // thousands read within a few milliseconds, no two alike
        QCOMPARE(items.last().serviceId(), std::optional<QString>(QStringLiteral("vm_service")));
        QVERIFY(!items.last().idIsLocal);

        // Marking read rebuilds the record; the local mark goes with it.
        VoicemailItem read = items.first();
        // Changing a field on a copy must not turn a local id into one that looks like the
        // service's.
        read.isRead = true;
        QVERIFY(!read.serviceId());
    }

    void cdrWithoutStartTimeGetsTheTimeOfReading()
    {
        // The window is widened by a millisecond at each end, as the stored text is precise to the
        // millisecond only.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        // A start time made of blanks counts as missing, just like an absent one.
        const CdrRecord r = CdrRecord::fromJson(recordJson(R"({"created_at": "  "})"));
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(r.createdAt).hasMatch(),
                 qPrintable(r.createdAt));
        // The text has no offset, so Qt reads it as local time, which makes it comparable with the
        // currentDateTime() values on either side.
        const QDateTime read = QDateTime::fromString(r.createdAt, Qt::ISODateWithMs);
        QVERIFY(read >= before && read <= after);
    }

    void domainFallbackFollowsTheServiceUrl()
    {
        // A null result means the variable was not set, which is different from set but empty; the
        // restore below relies on the difference.
        const QByteArray old = qgetenv("QUORVEX_SERVICE_URL");
        qputenv("QUORVEX_SERVICE_URL", "https://pbx.example.test/");
        // Both records are read while the override is in place. This works only as long as the
        // service address is looked up on each read and not kept from an earlier one.
        const QString extDomain = PbxExtension::fromJson(Json::object()).domain;
        const QString tenantDomain = TenantBilling::fromJson(Json::object(), 0).domain;
        // The environment is put back before the comparisons: a failing QCOMPARE returns at once
        // and would leave the changed address to the tests that follow.
        if (old.isNull())
            qunsetenv("QUORVEX_SERVICE_URL");
        else
            qputenv("QUORVEX_SERVICE_URL", old);
        QCOMPARE(extDomain, QStringLiteral("pbx.example.test"));
        QCOMPARE(tenantDomain, QStringLiteral("pbx.example.test"));
    }

    void agentCopyWithReplacesStatusAndTarget()
    {
        const AgentPresence a = AgentPresence::fromJson(
            recordJson(R"({"extension": "1002", "name": "Ana", "department": "Sales", "status": "talking", "active_target": "+1555", "calls_handled": 3, "state_duration_sec": 9})"));
        // The empty string is a real new value here: it clears the target and does not mean "keep
        // the old one".
        const AgentPresence b = a.copyWith(QStringLiteral("Paused"), QString());
        QCOMPARE(b.status, QStringLiteral("Paused"));
        QCOMPARE(b.activeTarget, QString());
        QCOMPARE(b.extension, a.extension);
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.department, a.department);
        QCOMPARE(b.callsHandled, qint64(3));
        QCOMPARE(b.stateDurationSec, qint64(9));
        // The original must be left as it was. Its status also shows that the service's "talking"
        // is read as "On Call (Inbound)".
        QCOMPARE(a.status, QStringLiteral("On Call (Inbound)"));
    }

    // Mend: counts and shares from the service were shown as sent (ASR -5 %, -3 extensions,
    // an SLA threshold of -1 s), and money of 1e308 summed to infinity. Counts are held to
    // what they can be; money that is no amount is held as unavailable (NaN), which the
    // screens show as such and leave out of every sum.
    void countsAndMoneyAreHeldToWhatTheyCanBe()
    {
        // Each value lies outside its possible range, and 1e308 is also far beyond what a 64-bit
        // integer can hold.
        const Json live{{"asr_pct", -5}, {"sla_pct", 1e308}, {"sla_threshold_sec", -1}, {"avg_wait_sec", -30}};
        const Json stats{{"totalExtensions", -3}, {"activeTenants", 1e308}};
        const LiveOpsSnapshot snapshot = LiveOpsSnapshot::fromJson(&live, &stats, 2, 5);
        QCOMPARE(snapshot.asrPct, 0.0);
        QCOMPARE(snapshot.slaPct, 100.0);
        // A threshold below zero becomes 10 seconds, not 0, whereas the negative wait below
        // becomes 0.
        QCOMPARE(snapshot.slaThresholdSec, qint64(10));
        QCOMPARE(snapshot.avgQueueWaitSec, qint64(0));
        QCOMPARE(snapshot.totalExtensions, qint64(0));
        QCOMPARE(snapshot.activeTenants, records::kMaxCount);
        // The threshold has an upper bound too: 999999 seconds is cut to 1800. The null second
        // argument shows that a snapshot can be read without the stats object.
        const Json longWait{{"sla_threshold_sec", 999999}};
        QCOMPARE(LiveOpsSnapshot::fromJson(&longWait, nullptr, 0, 0).slaThresholdSec, qint64(1800));

        // These checks are written in C++ because JSON has no NaN for a table to expect. The
        // amounts are judged one by one: the unusable one becomes NaN while the balance beside it
        // stays 12.5.
        const WalletTransaction huge = WalletTransaction::fromJson(Json{{"amount", 1e308}, {"balance_after", 12.5}});
        QVERIFY(std::isnan(huge.amount));
        QCOMPARE(huge.balanceAfter, 12.5);
        // The bound applies to the size of the amount, not its sign: -2e13 is refused, while
        // -9999999999999.5, just under 1e13 in size, is kept to the last half.
        QVERIFY(std::isnan(WalletTransaction::fromJson(Json{{"amount", -2e13}}).amount));
        QCOMPARE(WalletTransaction::fromJson(Json{{"amount", -9999999999999.5}}).amount, -9999999999999.5);
        const TenantBilling tenant = TenantBilling::fromJson(Json{{"id", "t1"}, {"wallet_balance", 1e308}}, 0);
        QVERIFY(std::isnan(tenant.walletBalance));
    }

    void listsKeepOnlyObjects()
    {
        // Of the six elements, the number, the null, the text and the inner array are dropped
        // without failing the whole list, and the two objects keep their order.
        const auto rates = recordsFromJson<GlobalRateItem>(recordJson(R"([{"country_name": "A"}, 5, null, "x", [], {"country_name": "B"}])"));
        QCOMPARE(rates.size(), 2);
        QCOMPARE(rates.at(1).countryName, QStringLiteral("B"));
        // A single object is not taken as a list of one; anything but an array gives an empty
        // list.
        QVERIFY(recordsFromJson<GlobalRateItem>(recordJson(R"({"country_name": "A"})")).isEmpty());
    }

    void qmlReadsRecordsAndLists()
    {
        QQmlEngine engine;
        const auto profile = CrmCallerProfile::fromJson(
            recordJson(R"({"matched": true, "notes": [{"author_name": "Bo"}, {"note": "Call back"}]})"));
        // Has to come before the dereference below, since fromJson may give an empty optional.
        QVERIFY(profile);
        const PbxIvr ivr = PbxIvr::fromJson(recordJson(R"({"digit_actions": {"9": "hangup", "1": {"action": "queue", "param": 700}}})"));
        const QList<PbxExtension> extensions = recordsFromJson<PbxExtension>(recordJson(R"([{"extension": 1001}, {"extension": 1002, "call_waiting": false}])"));
        engine.rootContext()->setContextProperty(QStringLiteral("profile"), QVariant::fromValue(*profile));
        engine.rootContext()->setContextProperty(QStringLiteral("ivr"), QVariant::fromValue(ivr));
        engine.rootContext()->setContextProperty(QStringLiteral("extensions"), QVariant::fromValue(extensions));
        engine.rootContext()->setContextProperty(QStringLiteral("quality"),
                                                 QVariant::fromValue(CallQualityReport::fromJson(recordJson(R"({"avg_jitter_ms": 3.5})"), 1)));

        // Evaluates an expression in the root context and returns its text. After a script error
        // the value is invalid and the text empty, so the comparison fails and the warning says
        // why.
        const auto eval = [&](const char* expression) {
            QQmlExpression e(engine.rootContext(), nullptr, QString::fromLatin1(expression));
            const QVariant v = e.evaluate();
            if (e.hasError())
                qWarning() << e.error().toString();
            return v.toString();
        };
        // The second note has no author_name, so its author reads as "Agent". The index also shows
        // that QML sees the notes as a real array.
        QCOMPARE(eval("profile.notes.length + ' ' + profile.notes[1].author + ' ' + profile.notes[1].text"),
                 QStringLiteral("2 Agent Call back"));
        // The keys reach QML as a list of pairs and not as an object, because JavaScript would
        // list integer-like keys in ascending order and put "1" before "9". The numeric parameter
        // 700 is joined as text.
        QCOMPARE(eval("ivr.keys.map(k => k.key + '=' + k.value).join(',')"), QStringLiteral("9=hangup,1=queue:700"));
        QCOMPARE(eval("extensions.length + ' ' + extensions[1].extensionNumber + ' ' + extensions[1].callWaiting"),
                 QStringLiteral("2 1002 false"));
        // A score that was not sent is undefined rather than 0, so a screen can tell "no value"
        // from a bad one.
        QCOMPARE(eval("(quality.avgMos === undefined) + ' ' + quality.avgJitterMs"), QStringLiteral("true 3.5"));
    }
};

QUORVEX_TEST_MAIN(TestRecords)
#include "tst_records.moc"
