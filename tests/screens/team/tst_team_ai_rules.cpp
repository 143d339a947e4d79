// The rules of the AI control sheet and the advanced operations console, by table: the
// tab clamps, the tone of a status word, the hand-off and lead lines, the tab labels, the
// readiness rows, the analytics, health, CRM and audit lines, and which alert webhook
// addresses are sent at all.

#include "screens/team/advanced_ops_sheet_state.h"
#include "screens/team/ai_control_sheet_state.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QTest>

using namespace quorvex;

namespace {

// The parse result is dereferenced without a check, so the text handed in must be valid JSON. It
// is copied into a QByteArray and the value is returned by value, so callers may pass a pointer
// into a temporary.
Json teamJson(const char* text) { return *json::parse(QByteArray(text)); }

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" fills the
// table for it. The test body then runs once per row and fetches the columns by name, so renaming
// a slot or a column has to be done on both sides. The two slots without a table, tabLabels and
// healthLines, build their own input. The functions under test are static and get all they need as
// arguments, so no sheet object is created and no state carries over between rows.
class TestTeamAiRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabsAreClamped_data()
    {
        // Row values are streamed in the order the columns are added, and each must have exactly
        // its column's type, or Qt Test aborts the run.
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("segment");
        QTest::newRow("below") << -1 << 0 << 0;
        QTest::newRow("far below") << -2 << 0 << 0;
        QTest::newRow("first") << 0 << 0 << 0;
        QTest::newRow("middle") << 2 << 2 << 2;
        // Index 3 is where the two clamps part: the control sheet has tabs 0 to 3 and keeps it,
        // while the operations console has segments 0 to 2 and pulls it back to 2.
        QTest::newRow("last tab") << 3 << 3 << 2;
        QTest::newRow("above") << 5 << 3 << 2;
        QTest::newRow("far above") << 7 << 3 << 2;
    }
    void tabsAreClamped()
    {
        QFETCH(int, asked);
        QFETCH(int, tab);
        QFETCH(int, segment);
        QCOMPARE(AiControlSheetState::clampTab(asked), tab);
        QCOMPARE(AdvancedOpsSheetState::clampSegment(asked), segment);
    }

    void toneOfAStatusWord_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("tone");
        const QColor good = StatusTone::good(), critical = StatusTone::critical(), warning = StatusTone::warning(),
                     info = StatusTone::info();
        // String literals are stored as QString by Qt Test, which is why they fit the QString
        // column here.
        QTest::newRow("pending approval") << "pending_approval" << warning;
        QTest::newRow("approved") << "approved" << good;
        // The word is matched by the pieces inside it: "booked" contains "ok" and so comes out
        // good. A new status can pick up a tone in the same accidental way.
        QTest::newRow("booked has ok") << "booked" << good;
        // "denied" contains neither "deny" nor "fail", so it gets the neutral info tone, although
        // "declined" further down is critical. The row pins this result, so a change to the
        // matching will show up here.
        QTest::newRow("denied is neither deny nor fail") << "denied" << info;
        QTest::newRow("high") << "high" << critical;
        // Together with the row above it, this shows that case makes no difference.
        QTest::newRow("HIGH in capitals") << "HIGH" << critical;
        QTest::newRow("medium") << "medium" << info;
        QTest::newRow("low") << "low" << info;
        QTest::newRow("transferred unconfirmed") << "transferred_unconfirmed" << warning;
        QTest::newRow("context delivered") << "context_delivered" << warning;
        QTest::newRow("bridged") << "bridged" << good;
        QTest::newRow("won") << "won" << good;
        QTest::newRow("succeeded") << "succeeded" << good;
        QTest::newRow("failed") << "failed" << critical;
        QTest::newRow("declined") << "declined" << critical;
        QTest::newRow("kill") << "kill_switch" << critical;
        QTest::newRow("new") << "new" << info;
        // An empty status gets the same info tone as a word that matches nothing, such as "new".
        QTest::newRow("empty") << "" << info;
    }
    void toneOfAStatusWord()
    {
        QFETCH(QString, status);
        QFETCH(QColor, tone);
        QCOMPARE(AiControlSheetState::toneOf(status), tone);
    }

    void handoffLines_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // The target becomes "→ Ext 1002" in the title, underscores in the reason turn into
        // spaces, the mode is put in capitals, and 12340 ms is shown as 12.3s with one decimal.
        QTest::newRow("with time and target")
            << R"({"agent_name":"Desk AI","current_target":"1002","reason":"caller_requested_human","mode":"warm","time_to_human_ms":12340})"
            << "Desk AI → Ext 1002" << "Reason: caller requested human · Mode: WARM · 12.3s";
        // Without a target the title is just the agent name, here the fallback "AI Receptionist".
        // Without a time the third part of the detail disappears along with its separator, and a
        // missing mode reads as WARM.
        QTest::newRow("no time, no target") << R"({"reason":"ai_routed"})"
                                            << "AI Receptionist" << "Reason: ai routed · Mode: WARM";
        // The missing reason falls back to "ai routed", and 18000 ms stays "18.0s" rather than
        // being cut to "18s".
        QTest::newRow("whole seconds keep a decimal") << R"({"mode":"cold","time_to_human_ms":18000})"
                                                      << "AI Receptionist" << "Reason: ai routed · Mode: COLD · 18.0s";
    }
    void handoffLines()
    {
        QFETCH(QString, json);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const std::optional<AiHandoffItem> item = AiHandoffItem::fromJson(teamJson(json.toUtf8().constData()));
        // The check has to come before the dereferences below: when it fails, QVERIFY leaves the
        // function.
        QVERIFY(item);
        QCOMPARE(AiControlSheetState::handoffTitle(*item), title);
        QCOMPARE(AiControlSheetState::handoffDetail(*item), detail);
    }

    void leadContactLine_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << "+15550100" << "a@b.test" << "+15550100 · a@b.test";
        QTest::newRow("phone only") << "+15550100" << "" << "+15550100";
        // The phone leads the line, so with no phone the e-mail is dropped too instead of standing
        // alone.
        QTest::newRow("e-mail without a phone shows nothing") << "" << "a@b.test" << "";
    }
    void leadContactLine()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, line);
        AiLeadItem lead;
        lead.phone = phone;
        lead.email = email;
        QCOMPARE(AiControlSheetState::leadContact(lead), line);
    }

    // The approvals count is the service's backlog when readiness is held, whatever the
    // list holds; otherwise the pending ones held.
    void tabLabels()
    {
        // The size argument creates three default items, which makes the index assignments below
        // valid. Only the status is set, since the count depends on nothing else here.
        QList<AiToolApprovalItem> approvals(3);
        approvals[0].status = QStringLiteral("pending_approval");
        approvals[1].status = QStringLiteral("approved");
        approvals[2].status = QStringLiteral("pending_approval");
        // Three states go in and "Handoffs (2)" is expected, so one of them must not be counted.
        QList<AiHandoffItem> handoffs(3);
        handoffs[0].state = QStringLiteral("handoff_requested");
        handoffs[1].state = QStringLiteral("bridged");
        handoffs[2].state = QStringLiteral("context_delivered");
        // With no readiness held, the count comes from the list: two of its three items are
        // pending. The extra parentheses around the QStringList are needed because the macro would
        // otherwise split its arguments at the commas inside the braces.
        QCOMPARE(AiControlSheetState::tabLabelsFor(std::nullopt, approvals, handoffs, 4),
                 (QStringList{"Approvals (2)", "Handoffs (2)", "Leads (4)", "Status & Kill"}));
        AiControlReadiness readiness;
        readiness.pendingApprovals = 7;
        QCOMPARE(AiControlSheetState::tabLabelsFor(readiness, approvals, handoffs, 0).first(), QStringLiteral("Approvals (7)"));
        // A backlog of 0 is a real answer and not a missing one: the list still holds two pending
        // items, yet the label has no count. Zero is never shown as "(0)" on any tab.
        readiness.pendingApprovals = 0;
        QCOMPARE(AiControlSheetState::tabLabelsFor(readiness, approvals, {}, 0),
                 (QStringList{"Approvals", "Handoffs", "Leads", "Status & Kill"}));
    }

    void readinessRows_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<bool>>("oks");
        // Provider names are joined with arrows in the order sent, and "(Clone Ready)" is added
        // after the voice providers.
        QTest::newRow("everything on")
            << R"({"speech":{"streaming_module":"mod_audio_stream","streaming_flag_enabled":true,"stt_providers":["deepgram","whisper"],
                  "tts_providers":["elevenlabs","polly"],"voice_cloning_ready":true,"embeddings_ready":true}})"
            << QStringList{"mod_audio_stream", "AI_STREAMING_MEDIA=1", "deepgram → whisper", "elevenlabs → polly (Clone Ready)",
                           "Hybrid Vector + Multilingual BM25"}
            << QList<bool>{true, true, true, true, true};
        // Voice cloning is reported ready here, but with no voice provider the row still shows the
        // built-in fallback and is not ok. Retrieval is the exception among the five: without
        // embeddings its text changes but it stays ok.
        QTest::newRow("nothing set")
            << R"({"speech":{"voice_cloning_ready":true}})"
            << QStringList{"Not loaded", "Turn-based mode", "None configured", "Built-in Flite", "Multilingual BM25 + Fuzzy"}
            << QList<bool>{false, false, false, false, true};
    }
    void readinessRows()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, values);
        QFETCH(QList<bool>, oks);
        const std::optional<AiControlReadiness> r = AiControlReadiness::fromJson(teamJson(json.toUtf8().constData()));
        QVERIFY(r);
        const QVariantList rows = AiControlSheetState::statusRowsFor(*r);
        // Checking the size first keeps rows.at(i) in range in the loop, because a failed QCOMPARE
        // returns from the function.
        QCOMPARE(rows.size(), 5);
        const QStringList labels{"FreeSWITCH Stream Module", "Streaming Gateway Flag", "STT Failover Chain",
                                 "TTS & Voice Cloning", "Knowledge Retrieval (RAG)"};
        for (int i = 0; i < 5; ++i) {
            const QVariantMap row = rows.at(i).toMap();
            QCOMPARE(row.value(QStringLiteral("label")).toString(), labels.at(i));
            QCOMPARE(row.value(QStringLiteral("value")).toString(), values.at(i));
            // A missing "ok" key would also read as false, so it is the rows expecting true that
            // prove the key is there.
            QCOMPARE(row.value(QStringLiteral("ok")).toBool(), oks.at(i));
        }
    }

    void analyticsLines_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("full")
            << R"({"avg_sentiment_score":0.62,"sentiment_breakdown":{"positive":251,"neutral":124,"negative":37,"escalated":12},
                  "languages":{"en":366,"ur":9,"ar":14,"hi":23},"crm_auto_logs":{"total":298,"synced":291,"failed":7}})"
            << QStringList{"• Avg Sentiment Score: 0.62 (+251 pos · 124 neu · 37 neg · 12 escalated)",
                           "• Languages: EN 366 · UR 9 · AR 14 · HI 23",
                           "• CRM Auto-Logged: 298 total (291 synced · 7 failed)"};
        // Numbers and text are shown as they arrived, so "n/a" passes through and 5.0 keeps its
        // decimal. A null, a missing key, or a breakdown that is an array instead of an object
        // counts as 0, and the four languages are listed even when none was sent.
        QTest::newRow("no languages, a part that is no object, values as sent")
            << R"({"avg_sentiment_score":"n/a","sentiment_breakdown":[1,2],"crm_auto_logs":{"total":5.0,"synced":null}})"
            << QStringList{"• Avg Sentiment Score: n/a (+0 pos · 0 neu · 0 neg · 0 escalated)",
                           "• Languages: EN 0 · UR 0 · AR 0 · HI 0", "• CRM Auto-Logged: 5.0 total (0 synced · 0 failed)"};
    }
    void analyticsLines()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, lines);
        QCOMPARE(AdvancedOpsSheetState::analyticsLinesFor(teamJson(json.toUtf8().constData())), lines);
    }

    void latency_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << 1.2 << "1.2";
        // The literal must stay 12.0, as a plain 12 would be an int and not match the double
        // column. The text keeps one decimal even for whole values.
        QTest::newRow("whole") << 12.0 << "12.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        // The text is the shortest one that reads back as the same double, so this value needs all
        // 17 digits; rounding to a fixed precision would give 0.3.
        QTest::newRow("shortest") << 0.30000000000000004 << "0.30000000000000004";
        QTest::newRow("short") << 3.25 << "3.25";
    }
    void latency()
    {
        QFETCH(double, ms);
        QFETCH(QString, text);
        QCOMPARE(AdvancedOpsSheetState::latencyText(ms), text);
    }

    void healthLines()
    {
        const std::optional<NocDiagnosticsSnapshot> up = NocDiagnosticsSnapshot::fromJson(
            teamJson(R"({"postgres":{"online":true,"latency_ms":3},"redis":{"online":false,"latency_ms":0.8},
                  "freeswitch":{"uptime":"6d 04:12","sessions_total":18204},"ai_providers":["openai","deepgram"]})"));
        QVERIFY(up);
        // The integer 3 is printed as "3.0 ms", and a service that is down still shows its
        // latency. The transport line is fixed text: nothing in the JSON above supplies its ports.
        QCOMPARE(AdvancedOpsSheetState::healthLinesFor(*up),
                 (QStringList{"• PostgreSQL: Online (3.0 ms)", "• Redis Cache: Down (0.8 ms)",
                              "• FreeSWITCH Engine: 6d 04:12 (18204 sessions)",
                              "• Transport Profiles: WSS :443 (TLS 1.3), SIP Internal :7443, Trunk External :5080",
                              "• AI LLM Providers: openai, deepgram"}));
        const std::optional<NocDiagnosticsSnapshot> bare = NocDiagnosticsSnapshot::fromJson(teamJson("{}"));
        QVERIFY(bare);
        const QStringList lines = AdvancedOpsSheetState::healthLinesFor(*bare);
        QCOMPARE(lines.at(0), QStringLiteral("• PostgreSQL: Online (1.2 ms)"));
        QCOMPARE(lines.at(2), QStringLiteral("• FreeSWITCH Engine: Active (ESL Supervised) (0 sessions)"));
        QCOMPARE(lines.at(4), QStringLiteral("• AI LLM Providers: Ready on server"));
    }

    void crmAndAuditRows_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("crm");   // language, headline, detail
        QTest::addColumn<QColor>("tone");
        QTest::addColumn<QStringList>("audit"); // category, summary, detail
        // With no summary the CRM detail starts at its separator, leading space included, while
        // the audit detail loses its trailing blanks and ends at the bullet. The default neutral
        // sentiment maps to the warning tone.
        QTest::newRow("empty entry") << "{}" << QStringList{"en-US", "Web Caller · neutral (neutral)", " • CRM: local_only"}
                                     << StatusTone::warning() << QStringList{"AUDIT", "Activity", "system •"};
        QTest::newRow("full entry")
            << R"({"caller_phone":"+1503","sentiment":"escalated","sentiment_emotion":"angry","detected_language":"es-US",
                  "summary":"Refund","sync_status":"synced","category":"auth","path":"/api/x","method":"PUT","actor_email":"a@b.test"})"
            << QStringList{"es-US", "+1503 · escalated (angry)", "Refund • CRM: synced"} << StatusTone::critical()
            << QStringList{"AUTH", "Refund", "a@b.test • PUT /api/x"};
        // The audit summary falls back to the path and only then to "Activity", whereas the CRM
        // detail leaves a missing summary empty. The two spaces before the path are what remains
        // around the absent method.
        QTest::newRow("positive, path as summary")
            << R"({"sentiment":"positive","path":"/api/login"})"
            << QStringList{"en-US", "Web Caller · positive (neutral)", " • CRM: local_only"} << StatusTone::good()
            << QStringList{"AUDIT", "/api/login", "system •  /api/login"};
    }
    void crmAndAuditRows()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, crm);
        QFETCH(QColor, tone);
        QFETCH(QStringList, audit);
        // One entry is fed to both row types, so each table row checks two independent readings of
        // the same JSON.
        const Json entry = teamJson(json.toUtf8().constData());
        const CrmActivityRow row = CrmActivityRow::fromJson(entry);
        QCOMPARE((QStringList{row.language, row.headline, row.detail}), crm);
        QCOMPARE(row.tone, tone);
        const AuditTrailRow a = AuditTrailRow::fromJson(entry);
        QCOMPARE((QStringList{a.category, a.summary, a.detail}), audit);
    }

    // Only an absolute https address goes to the service; a blank one only where nothing
    // will be posted to it.
    void webhookAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("blankAllowed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("https") << "https://hooks.example.test/services/T1/B2" << false << true;
        QTest::newRow("https with blanks around") << "  https://hooks.example.test/a  " << false << true;
        QTest::newRow("http") << "http://hooks.example.test/a" << false << false;
        QTest::newRow("no scheme") << "hooks.example.test/a" << false << false;
        QTest::newRow("relative") << "/services/a" << false << false;
        // Three slashes leave the host empty, so the right scheme alone is not enough.
        QTest::newRow("no host") << "https:///a" << false << false;
        QTest::newRow("credentials in it") << "https://user:pw@hooks.example.test/a" << false << false;
        QTest::newRow("other scheme") << "ftp://hooks.example.test/a" << false << false;
        QTest::newRow("blank, refused") << "  " << false << false;
        QTest::newRow("blank, allowed") << "" << true << true;
        // Allowing a blank waives only the empty case; an address that is filled in must still
        // pass the other checks.
        QTest::newRow("http even where blank is allowed") << "http://x.test" << true << false;
    }
    void webhookAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, blankAllowed);
        QFETCH(bool, taken);
        const QString problem = AdvancedOpsSheetState::webhookProblem(url, blankAllowed);
        // An empty problem text means the address is accepted, so the result doubles as verdict
        // and message.
        QCOMPARE(problem.isEmpty(), taken);
        // Every refusal gives the same message, whichever rule the address broke.
        if (!taken)
            QCOMPARE(problem, QStringLiteral("Enter the alert webhook as a full https:// address."));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it; without that the class's meta-object code would be missing at link time.
QUORVEX_TEST_MAIN(TestTeamAiRules)
#include "tst_team_ai_rules.moc"
