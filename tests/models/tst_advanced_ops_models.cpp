/*
 * Checks how conference, voice agent, diagnostics and alert settings models are built from JSON
 * that is incomplete, uses alternative key names or holds the wrong kind of value. Table rows
 * carry JSON as text, opsJson parses it, and the model's static fromJson gives the object whose
 * fields are compared. Two outcomes are kept apart: a bad single field falls back to its default,
 * while a bad container makes the whole conference state or diagnostics snapshot unreadable, seen
 * as an optional without a value. The tests share no state, so they can run in any order.
 */
#include "models/advanced_ops_models.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

namespace {

// Json::parse throws on malformed text instead of returning an empty result, so each row has to
// hold valid JSON; wrong kinds of value are fine.
Json opsJson(const QString& text) { return Json::parse(text.toStdString()); }

} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row. Rows
// must stream their values in the order the columns were added, and each QFETCH must use the
// column's exact name and type, or the test aborts at run time.
class TestAdvancedOpsModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void member_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("muted");
        QTest::newRow("empty") << R"({})" << "1" << "1001" << "Participant" << false;
        // Only a JSON boolean counts as a flag, so the text "true" leaves muted at its default of
        // false.
        QTest::newRow("muted as text") << R"({"muted":"true"})" << "1" << "1001" << "Participant" << false;
        QTest::newRow("muted") << R"({"id":7,"muted":true})" << "7" << "1001" << "Participant" << true;
        // A null number counts as missing, so the reader moves on to caller_id and trims it: "
        // 2002 " becomes 2002.
        QTest::newRow("caller id alias") << R"({"number":null,"caller_id":" 2002 "})" << "1" << "2002" << "Participant"
                                         << false;
        // An empty string is present, which ends the search before caller_id is looked at; being
        // empty it then gives the fallback 1001, not 2002.
        QTest::newRow("empty number stops chain") << R"({"number":"","caller_id":"2002"})" << "1" << "1001"
                                                  << "Participant" << false;
    }
    void member()
    {
        QFETCH(QString, json);
        QFETCH(QString, id);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(bool, muted);
        const auto m = LiveConferenceMember::fromJson(opsJson(json));
        QCOMPARE(m.id, id);
        QCOMPARE(m.number, number);
        QCOMPARE(m.name, name);
        QCOMPARE(m.muted, muted);
    }

    void conferenceState_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("members");
        QTest::newRow("no members") << R"({"locked":"true"})" << true << false << 0;
        QTest::newRow("locked and empty") << R"({"locked":true,"members":[]})" << true << true << 0;
        // Null members read the same as missing ones: an empty list in a readable state.
        QTest::newRow("null members") << R"({"members":null})" << true << false << 0;
        // Entries that are not objects are skipped without failing the state, so four entries give
        // two members.
        QTest::newRow("objects only") << R"({"members":[{"id":"a"},"b",3,{"id":"c"}]})" << true << false << 2;
        // A members value of another kind makes the whole state unreadable, so a caller can tell
        // it from a conference with nobody in it.
        QTest::newRow("members not array") << R"({"members":{"id":"a"}})" << false << false << 0;
    }
    void conferenceState()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QFETCH(bool, locked);
        QFETCH(int, members);
        const auto state = LiveConferenceState::fromJson(opsJson(json));
        QCOMPARE(state.has_value(), readable);
        // For an unreadable row the locked and members columns are only fillers, and there is no
        // state to compare them with.
        if (!state)
            return;
        QCOMPARE(state->locked, locked);
        QCOMPARE(state->members.size(), members);
    }

    void agent_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("voice");
        QTest::newRow("defaults") << R"({})" << true << "8000" << "Neural HD";
        // The status "paused" overrides an explicit active flag of true.
        QTest::newRow("paused beats active") << R"({"active":true,"status":"paused"})" << false << "8000" << "Neural HD";
        // The match on "paused" is case-sensitive, so "Paused" leaves the agent at the default,
        // active.
        QTest::newRow("Paused in capitals") << R"({"status":"Paused"})" << true << "8000" << "Neural HD";
        QTest::newRow("active false") << R"({"active":false})" << false << "8000" << "Neural HD";
        // The text "false" is not a boolean, so the default of true stands.
        QTest::newRow("active as text") << R"({"active":"false"})" << true << "8000" << "Neural HD";
        // The alias ext is a number here and is turned into the text 8100.
        QTest::newRow("aliases") << R"({"ext":8100,"tts_voice":"Aria"})" << true << "8100" << "Aria";
    }
    void agent()
    {
        QFETCH(QString, json);
        QFETCH(bool, active);
        QFETCH(QString, extension);
        QFETCH(QString, voice);
        const auto a = AiVoiceAgentItem::fromJson(opsJson(json));
        QCOMPARE(a.active, active);
        QCOMPARE(a.extensionNumber, extension);
        QCOMPARE(a.voice, voice);
        // No row sets name or language, so these two fallbacks are checked again on each row.
        QCOMPARE(a.name, QStringLiteral("AI Voice Assistant"));
        QCOMPARE(a.language, QStringLiteral("en-US"));
    }

    void diagnosticsReadable_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << R"({})" << true;
        // A null section is treated as a missing one; only a section of the wrong kind, as in the
        // rows below, makes the snapshot unreadable.
        QTest::newRow("nulls") << R"({"postgres":null,"redis":null,"freeswitch":null,"ai_providers":null})" << true;
        QTest::newRow("postgres text") << R"({"postgres":"down"})" << false;
        QTest::newRow("redis array") << R"({"redis":[]})" << false;
        QTest::newRow("freeswitch number") << R"({"freeswitch":1})" << false;
        QTest::newRow("providers text") << R"({"ai_providers":"openai"})" << false;
        // With ai_providers null the reader goes on to ready_providers, and that one must be a
        // list too.
        QTest::newRow("fallback providers text") << R"({"ai_providers":null,"ready_providers":"x"})" << false;
    }
    void diagnosticsReadable()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QCOMPARE(NocDiagnosticsSnapshot::fromJson(opsJson(json)).has_value(), readable);
    }

    void diagnosticsFields()
    {
        const auto empty = NocDiagnosticsSnapshot::fromJson(opsJson(R"({})"));
        QVERIFY(empty);
        // The fallbacks used while reading must equal the struct's own member defaults. Changing
        // one without the other breaks this comparison.
        QCOMPARE(*empty, NocDiagnosticsSnapshot{});
        QCOMPARE(empty->postgresLatencyMs, 1.2);
        QCOMPARE(empty->freeswitchUptime, QStringLiteral("Active (ESL Supervised)"));

        const auto top = NocDiagnosticsSnapshot::fromJson(
            opsJson(R"({"fs_uptime":"3 days","sessions_total":"12","postgres":{"online":0,"latency_ms":"3.5"},"redis":{"online":false},"ai_providers":null,"ready_providers":["a","",null]})"));
        QVERIFY(top);
        QCOMPARE(top->freeswitchUptime, QStringLiteral("3 days"));
        QCOMPARE(top->sessionsTotal, qint64(12));
        // The number 0 is not a boolean, so postgres keeps its default of online; redis below goes
        // offline because it holds a real false.
        QVERIFY(top->postgresOnline);
        QCOMPARE(top->postgresLatencyMs, 3.5);
        QVERIFY(!top->redisOnline);
        // The redis section is present but has no latency_ms, so that single field falls back to
        // 0.8.
        QCOMPARE(top->redisLatencyMs, 0.8);
        // Provider entries are turned into text without filtering: the empty one stays and null
        // becomes the word null.
        QCOMPARE(top->aiProviders, (QStringList{"a", "", "null"}));

        // The nested value wins; an empty one gives the fallback rather than the top level's.
        const auto nested = NocDiagnosticsSnapshot::fromJson(
            opsJson(R"({"fs_uptime":"top","sessions_total":5,"freeswitch":{"uptime":"","sessions_total":7}})"));
        QVERIFY(nested);
        QCOMPARE(nested->freeswitchUptime, QStringLiteral("Active (ESL Supervised)"));
        QCOMPARE(nested->sessionsTotal, qint64(7));
    }

    void alertsConfig_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasSecret");
        QTest::addColumn<QString>("url");
        QTest::newRow("null address") << R"({"enabled":true,"webhook_url":null})" << true << false << "";
        // The raw string passes \/ through to the JSON parser, which reads it as a plain slash.
        // The spaces round the address are kept, unlike those round caller_id above.
        QTest::newRow("address untrimmed") << R"({"webhook_url":" https:\/\/hooks.example.com ","has_webhook_secret":true})"
                                           << false << true << " https://hooks.example.com ";
        // Both flags need a real boolean: neither the text "true" nor the number 1 turns them on.
        QTest::newRow("flags as text") << R"({"enabled":"true","has_webhook_secret":1})" << false << false << "";
    }
    void alertsConfig()
    {
        QFETCH(QString, json);
        QFETCH(bool, enabled);
        QFETCH(bool, hasSecret);
        QFETCH(QString, url);
        const auto c = NocAlertsConfig::fromJson(opsJson(json));
        QCOMPARE(c.enabled, enabled);
        QCOMPARE(c.hasSecret, hasSecret);
        QCOMPARE(c.webhookUrl, url);
    }
};

QUORVEX_TEST_MAIN(TestAdvancedOpsModels)
#include "tst_advanced_ops_models.moc"
