/*
 * Checks how leads, handoffs, tool approvals, readiness reports and handoff packets are read from
 * JSON, and the two small decisions built on them, canAccept and isPendingApproval. Each fromJson
 * returns an optional, so a test first settles whether the object was readable and then looks at
 * its fields. Text here follows looser rules than in the shared readers: spaces and empty strings
 * survive, and fallbacks replace only missing or null values. Numbers are stricter, since one of
 * the wrong kind makes the whole object unreadable.
 */
#include "models/ai_models.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

namespace {

// For JSON written inside a test body; table rows, which hold QString, call Json::parse
// themselves. Both throw on malformed text.
Json aiJson(const char* text) { return Json::parse(text); }

} // namespace

class TestAiModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leadTexts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        // An empty name is a value in its own right and stays empty; "Caller" replaces only a
        // missing or null one.
        QTest::newRow("empty name kept") << R"({"name":""})" << "" << "" << "new";
        QTest::newRow("missing name") << R"({})" << "" << "Caller" << "new";
        QTest::newRow("null name") << R"({"name":null,"status":null})" << "" << "Caller" << "new";
        QTest::newRow("number id") << R"({"id":42})" << "42" << "Caller" << "new";
        // The number's kind survives the change to text: 5.0 becomes "5.0", while the integer 42
        // above becomes "42".
        QTest::newRow("real id keeps fraction") << R"({"id":5.0})" << "5.0" << "Caller" << "new";
        QTest::newRow("spaces kept") << R"({"id":" 7 ","name":"  Ann "})" << " 7 " << "  Ann " << "new";
        // A boolean where text is expected is not rejected but becomes the word true.
        QTest::newRow("flag as text") << R"({"status":true})" << "" << "Caller" << "true";
    }
    void leadTexts()
    {
        QFETCH(QString, json);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, status);
        const auto lead = AiLeadItem::fromJson(Json::parse(json.toStdString()));
        QVERIFY(lead);
        QCOMPARE(lead->id, id);
        QCOMPARE(lead->name, name);
        QCOMPARE(lead->status, status);
        // No row gives a kind, so the fallback is checked on each of them.
        QCOMPARE(lead->kind, QStringLiteral("inquiry"));
    }

    void handoffTimeToHuman_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("value");
        // The fraction is cut, not rounded, so 1500.7 gives 1500. The shared _asInt would round it
        // to 1501.
        QTest::newRow("real cut") << R"({"time_to_human_ms":1500.7})" << true << true << qint64(1500);
        // Cutting goes toward zero, giving -1500; rounding down would give -1501.
        QTest::newRow("negative cut toward zero") << R"({"time_to_human_ms":-1500.7})" << true << true << qint64(-1500);
        QTest::newRow("integer") << R"({"time_to_human_ms":900})" << true << true << qint64(900);
        // Missing and null leave the handoff readable but without a time, which stays distinct
        // from a time of 0.
        QTest::newRow("missing") << R"({})" << true << false << qint64(0);
        QTest::newRow("null") << R"({"time_to_human_ms":null})" << true << false << qint64(0);
        // Text is not converted even when it holds digits, and it fails the whole handoff, not
        // just this field.
        QTest::newRow("text fails") << R"({"time_to_human_ms":"1500"})" << false << false << qint64(0);
        QTest::newRow("flag fails") << R"({"time_to_human_ms":true})" << false << false << qint64(0);
        // 1e300 does not fit in 64 bits, and casting such a real directly is undefined in C++, so
        // the value has to be clamped to the largest qint64 first.
        QTest::newRow("huge held in range") << R"({"time_to_human_ms":1e300})" << true << true
                                            << std::numeric_limits<qint64>::max();
    }
    void handoffTimeToHuman()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QFETCH(bool, present);
        QFETCH(qint64, value);
        const auto item = AiHandoffItem::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(item.has_value(), readable);
        // Unreadable rows end here; their present and value columns are fillers.
        if (!item)
            return;
        QCOMPARE(item->timeToHumanMs.has_value(), present);
        if (present)
            QCOMPARE(*item->timeToHumanMs, value);
    }

    void handoffFallbacks()
    {
        // current_target is given as a number to show that it is stored as text; the other fields
        // are left out so that their fallbacks appear.
        const auto item = AiHandoffItem::fromJson(aiJson(R"({"current_target":1002})"));
        QVERIFY(item);
        QCOMPARE(item->state, QStringLiteral("unknown"));
        QCOMPARE(item->mode, QStringLiteral("warm"));
        QCOMPARE(item->reason, QStringLiteral("ai_routed"));
        QCOMPARE(item->agentName, QStringLiteral("AI Receptionist"));
        QCOMPARE(item->currentTarget, QStringLiteral("1002"));
    }

    void canAccept_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("accept");
        QTest::newRow("context_delivered") << "context_delivered" << true;
        QTest::newRow("transferred_unconfirmed") << "transferred_unconfirmed" << true;
        QTest::newRow("candidate_selected") << "candidate_selected" << true;
        QTest::newRow("handoff_requested") << "handoff_requested" << true;
        QTest::newRow("accepted") << "accepted" << false;
        // "unknown" is the state fromJson fills in when none was sent, so a handoff without a
        // state cannot be accepted.
        QTest::newRow("fallback unknown") << "unknown" << false;
        // States are compared exactly, capitals included.
        QTest::newRow("capitals") << "Context_Delivered" << false;
    }
    void canAccept()
    {
        QFETCH(QString, state);
        QFETCH(bool, accept);
        // The state is set directly, so the outcome depends on canAccept alone and not on how JSON
        // is read.
        AiHandoffItem item;
        item.state = state;
        QCOMPARE(item.canAccept(), accept);
    }

    void requestRedacted_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // An object is shortened to its first two entries joined by a middle dot, so the third,
        // note, is dropped. The expected text needs QStringLiteral's UTF-16 form to hold the dot
        // whatever the compiler's narrow character set.
        QTest::newRow("first two entries") << R"({"request_redacted":{"amount":20,"currency":"USD","note":"x"}})"
                                           << QStringLiteral("amount: 20 \u00b7 currency: USD");
        QTest::newRow("one entry") << R"({"request_redacted":{"to":null}})" << "to: null";
        // An empty object has no entry to list and appears as "{}", which keeps it apart from a
        // missing or null request, shown as empty text.
        QTest::newRow("empty object") << R"({"request_redacted":{}})" << "{}";
        QTest::newRow("text") << R"({"request_redacted":"redacted"})" << "redacted";
        // A list is shown as compact JSON, while plain text, in the row above, is passed on
        // without added quotes.
        QTest::newRow("array") << R"({"request_redacted":[1,"a"]})" << R"([1,"a"])";
        QTest::newRow("missing") << R"({})" << "";
        QTest::newRow("null") << R"({"request_redacted":null})" << "";
    }
    void requestRedacted()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const auto item = AiToolApprovalItem::fromJson(Json::parse(json.toStdString()));
        QVERIFY(item);
        QCOMPARE(item->requestRedacted, expected);
    }

    void toolFallbacksAndPending()
    {
        const auto item = AiToolApprovalItem::fromJson(aiJson(R"({"status":"pending_approval"})"));
        QVERIFY(item);
        QCOMPARE(item->toolName, QStringLiteral("tool"));
        QCOMPARE(item->effect, QStringLiteral("write"));
        QCOMPARE(item->risk, QStringLiteral("medium"));
        QCOMPARE(item->agentName, QStringLiteral("AI Agent"));
        QVERIFY(item->isPendingApproval());
        // The trailing space matters: status is neither trimmed nor loosely matched, so anything
        // but the exact word is not pending.
        QVERIFY(!AiToolApprovalItem::fromJson(aiJson(R"({"status":"pending_approval "})"))->isPendingApproval());
        QVERIFY(!AiToolApprovalItem::fromJson(aiJson(R"({})"))->isPendingApproval());
    }

    void readinessReadable_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << R"({})" << true;
        QTest::newRow("nulls are empty") << R"({"kill_switch":null,"tool_backlog":null,"speech":null})" << true;
        QTest::newRow("speech not object") << R"({"speech":[]})" << false;
        QTest::newRow("kill switch text") << R"({"kill_switch":"on"})" << false;
        QTest::newRow("backlog number") << R"({"tool_backlog":3})" << false;
        // A number of the wrong kind inside a valid section still makes the whole report
        // unreadable.
        QTest::newRow("pending as text") << R"({"tool_backlog":{"pending_approvals":"3"}})" << false;
        // Provider lists are more forgiving: a wrong kind leaves the report readable, and
        // readinessFields shows that the list is then empty.
        QTest::newRow("providers not array") << R"({"speech":{"stt_providers":"whisper"}})" << true;
    }
    void readinessReadable()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QCOMPARE(AiControlReadiness::fromJson(Json::parse(json.toStdString())).has_value(), readable);
    }

    void readinessFields()
    {
        const auto none = AiControlReadiness::fromJson(aiJson(R"({"ready":true})"));
        QVERIFY(none);
        QVERIFY(none->ready);
        QVERIFY(none->sttProviders.isEmpty() && none->ttsProviders.isEmpty());
        QVERIFY(!none->voiceCloningReady && !none->streamingFlagEnabled && !none->embeddingsReady);
        // streamingModule is an optional, so a report that names no module differs from one with
        // an empty name.
        QVERIFY(!none->streamingModule);

        // One object mixes good and bad values to show that each is judged alone: ready as text
        // and streaming_flag_enabled as 1 stay false, while the real booleans beside them are
        // taken.
        const auto full = AiControlReadiness::fromJson(
            aiJson(R"({"ready":"true","kill_switch":{"engaged":true},"tool_backlog":{"pending_approvals":3.9},"speech":{"stt_providers":["deepgram","",null,"whisper"],"tts_providers":"x","voice_cloning_ready":true,"streaming_flag_enabled":1,"streaming_module":" mod_audio ","embeddings_ready":true}})"));
        QVERIFY(full);
        QVERIFY(!full->ready);
        QVERIFY(full->killSwitchEngaged);
        // 3.9 is cut to 3, the same rule as for the handoff time.
        QCOMPARE(full->pendingApprovals, qint64(3));
        // Empty entries are dropped, but null is first turned into the text "null" and so
        // survives; four entries give three.
        QCOMPARE(full->sttProviders, (QStringList{"deepgram", "null", "whisper"}));
        QVERIFY(full->ttsProviders.isEmpty());
        QVERIFY(full->voiceCloningReady);
        QVERIFY(!full->streamingFlagEnabled);
        QCOMPARE(full->streamingModule, std::optional<QString>(QStringLiteral(" mod_audio ")));
        QVERIFY(full->embeddingsReady);
    }

    void packet_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("facts");
        // When packet is an object, the fields are read from it and the outer summary is ignored.
        QTest::newRow("nested packet") << R"({"summary":"outer","packet":{"summary":"inner"}})" << "inner" << QStringList{};
        // A packet of another kind is passed over and the outer object is read in its place.
        QTest::newRow("packet not object") << R"({"summary":"outer","packet":"x"})" << "outer" << QStringList{};
        QTest::newRow("fallback") << R"({})" << "No caller summary available." << QStringList{};
        // Facts that are null or only spaces are dropped. The rest become text with their own
        // spaces kept, so the number 3 and the boolean false both remain.
        QTest::newRow("facts filtered")
            << R"({"packet":{"collected_facts":{"name":" Ann ","blank":"  ","none":null,"count":3,"ok":false}}})"
            << "No caller summary available." << QStringList{"name= Ann ", "count=3", "ok=false"};
        QTest::newRow("facts alias after null") << R"({"collected_facts":null,"facts":{"a":"b"}})"
                                                << "No caller summary available." << QStringList{"a=b"};
        // Only null or missing moves on to the alias. Text under collected_facts ends the search,
        // so the usable facts object is never read.
        QTest::newRow("facts not object") << R"({"collected_facts":"a=b","facts":{"a":"b"}})"
                                          << "No caller summary available." << QStringList{};
    }
    void packet()
    {
        QFETCH(QString, json);
        QFETCH(QString, summary);
        QFETCH(QStringList, facts);
        const auto p = AiHandoffPacket::fromJson(Json::parse(json.toStdString()));
        QVERIFY(p);
        QCOMPARE(p->summary, summary);
        QCOMPARE(p->intent, QStringLiteral("general_inquiry"));
        QStringList seen;
        // Joining each pair as key=value lets a single comparison check content and order. Facts
        // keep the order of the JSON: name comes before count, which sorting by key would reverse.
        for (const auto& [k, v] : p->facts)
            seen << k + QLatin1Char('=') + v;
        QCOMPARE(seen, facts);
    }
};

QUORVEX_TEST_MAIN(TestAiModels)
#include "tst_ai_models.moc"
