/*
 * Keeps the state of the advanced operations sheet: conference rooms, voice agents, diagnostics,
 * audit and CRM logs, and the alert webhook form. Rooms come from the admin area's notifications,
 * while the rest arrives as one snapshot that `loadAll` reads and spreads over the models. The
 * selected room ties the two together, since a load reads that room's members and a change of room
 * starts another load. Webhook edits stay in the sheet until they are checked and sent. The row
 * builders and line formatters turn loose JSON into display text and hold no state.
 */
#include "screens/team/advanced_ops_sheet_state.h"

#include "controller/admin_area.h"
#include "controller/ai_area.h"
#include "theme/pbx_palette.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>

namespace quorvex {

namespace {

// Both limits cut only what is listed; the audit count is taken from the full answer.
constexpr int kCrmRowsShown = 6;
constexpr int kAuditRowsShown = 10;

// The seven reads of a full load, started together and joined; without a room the first
// answers at once with no request.
QCoro::Task<AdvancedOpsSheetState::Snapshot> readAll(AiArea* ai, QString roomId)
{
    // Optional because an empty room id must send no request; the snapshot's room then keeps its
    // default value.
    std::optional<QCoro::Task<LiveConferenceState>> room;
    if (!roomId.isEmpty())
        room.emplace(ai->fetchConferenceMembers(roomId));
    // A QCoro task starts running when it is called, so these calls overlap and the awaits below
    // only collect the answers. Awaiting each call where it is made would run them one after
    // another and add up their waiting times.
    QCoro::Task<QList<AiVoiceAgentItem>> agents = ai->fetchAiVoiceAgents();
    QCoro::Task<std::optional<NocDiagnosticsSnapshot>> diagnostics = ai->fetchNocDiagnostics();
    QCoro::Task<QList<Json>> audit = ai->fetchAuditLogs();
    QCoro::Task<NocAlertsConfig> alerts = ai->fetchNocAlertsConfig();
    QCoro::Task<std::optional<Json>> analytics = ai->fetchAiAnalytics();
    QCoro::Task<QList<Json>> crmLogs = ai->fetchCrmActivityLogs();

    AdvancedOpsSheetState::Snapshot snapshot;
    if (room) {
        // The order of the awaits does not decide which request runs first. `ai` is last used
        // before this point, so nothing here reaches through the pointer after a suspension.
        LiveConferenceState roomAnswer = co_await *room;
        snapshot.room = std::move(roomAnswer);
    }
    QList<AiVoiceAgentItem> agentsAnswer = co_await agents;
    snapshot.agents = std::move(agentsAnswer);
    std::optional<NocDiagnosticsSnapshot> diagnosticsAnswer = co_await diagnostics;
    snapshot.diagnostics = std::move(diagnosticsAnswer);
    QList<Json> auditAnswer = co_await audit;
    snapshot.audit = std::move(auditAnswer);
    NocAlertsConfig alertsAnswer = co_await alerts;
    snapshot.alerts = std::move(alertsAnswer);
    std::optional<Json> analyticsAnswer = co_await analytics;
    snapshot.analytics = std::move(analyticsAnswer);
    QList<Json> crmAnswer = co_await crmLogs;
    snapshot.crmLogs = std::move(crmAnswer);
    co_return snapshot;
}

// A value of an untyped entry in its text form; `fallback` when missing or null.
QString textOr(const Json& obj, std::string_view key, const QString& fallback)
{
    return asOptStr(json::get(obj, key)).value_or(fallback);
}

// Takes entries from the front in the order received, without sorting. With 25 entries and a count
// of 10 it builds 10 rows; with 3 entries it builds 3.
template <class Row>
QList<Row> firstRows(const QList<Json>& entries, int count)
{
    QList<Row> rows;
    for (qsizetype i = 0; i < entries.size() && i < count; ++i)
        rows.append(Row::fromJson(entries.at(i)));
    return rows;
}

} // namespace

CrmActivityRow CrmActivityRow::fromJson(const Json& entry)
{
    CrmActivityRow row;
    row.language = textOr(entry, "detected_language", QStringLiteral("en-US"));
    const QString sentiment = textAt(entry, "sentiment");
    // Warning is the starting tone, so a neutral, missing or unknown sentiment keeps it; only the
    // two exact words below change it.
    row.tone = StatusTone::warning();
    if (sentiment == QLatin1String("escalated"))
        row.tone = StatusTone::critical();
    else if (sentiment == QLatin1String("positive"))
        row.tone = StatusTone::good();
    row.headline = textOr(entry, "caller_phone", QStringLiteral("Web Caller")) + QStringLiteral(" · ")
        + textOr(entry, "sentiment", QStringLiteral("neutral")) + QStringLiteral(" (")
        + textOr(entry, "sentiment_emotion", QStringLiteral("neutral")) + QLatin1Char(')');
    row.detail = textAt(entry, "summary") + QStringLiteral(" • CRM: ")
        + textOr(entry, "sync_status", QStringLiteral("local_only"));
    return row;
}

AuditTrailRow AuditTrailRow::fromJson(const Json& entry)
{
    AuditTrailRow row;
    row.category = textOr(entry, "category", QStringLiteral("audit")).toUpper();
    row.summary = pickStr(entry, {"summary", "path"}, QStringLiteral("Activity"));
    // Trimming removes the spaces left over when method and path are both empty, so the line ends
    // at the bullet, as in "system •".
    row.detail = (textOr(entry, "actor_email", QStringLiteral("system")) + QStringLiteral(" • ")
                  + textAt(entry, "method") + QLatin1Char(' ') + textAt(entry, "path"))
                     .trimmed();
    return row;
}

AdvancedOpsSheetState::AdvancedOpsSheetState(QObject* parent)
    : ScreenState(parent)
{
}

// Drops the listener on the previous area before looking for a new one, so an area that is no
// longer used can't change the rooms here.
void AdvancedOpsSheetState::controllerReplaced()
{
    disconnect(m_listener);
    AdminArea* area = admin();
    if (!area)
        return;
    // Later changes may replace the selected room while the sheet is open, so this path asks for a
    // reload; the first call below does not.
    m_listener = connect(area, &AdminArea::changed, this, [this] { takeRooms(true); });
    // The first room is chosen as the sheet opens; its opening load reads it.
    takeRooms(false);
}

// Refreshes the room list and repairs the selection. If B is selected among A and B and then
// disappears, A becomes selected. If no room is left, the selection becomes empty and nothing is
// loaded.
void AdvancedOpsSheetState::takeRooms(bool reload)
{
    AdminArea* area = admin();
    if (!area)
        return;
    const QList<PbxConference>& rooms = area->conferences();
    m_rooms.setRecords(rooms);
    // A room always stands selected while there is one: the rooms may come after the sheet
    // opened, and the selected one may go elsewhere; the room buttons act on it.
    const bool listed = std::any_of(rooms.cbegin(), rooms.cend(),
                                    [this](const PbxConference& room) { return room.id == m_selectedRoom; });
    const QString next = rooms.isEmpty() ? QString() : rooms.constFirst().id;
    // A selection that is still listed stays, even if it is not first. The second test covers an
    // empty list with nothing selected, where there is nothing to change or announce.
    if (listed || next == m_selectedRoom)
        return;
    m_selectedRoom = next;
    // Members and lock belong to the old room, so they are reset before the signal; otherwise the
    // view would show them under the new one until the load answers.
    m_members.setRecords({});
    m_roomLocked = false;
    Q_EMIT changed();
    if (reload && !m_selectedRoom.isEmpty())
        loadAll();
}

// Compares after clamping: an index of 7 becomes 2, and if tab 2 is already shown no signal
// follows.
void AdvancedOpsSheetState::setTabIndex(int index)
{
    const int clamped = clampSegment(index);
    if (clamped == m_tabIndex)
        return;
    m_tabIndex = clamped;
    Q_EMIT changed();
}

// Empty until a load has brought analytics, and again after a load that brought none.
QStringList AdvancedOpsSheetState::analyticsLines() const
{
    return m_analytics ? analyticsLinesFor(*m_analytics) : QStringList();
}

QStringList AdvancedOpsSheetState::healthLines() const
{
    return m_diagnostics ? healthLinesFor(*m_diagnostics) : QStringList();
}

// Changes only the sheet's copy of the switch; `saveNocAlerts` sends it to the service.
void AdvancedOpsSheetState::setAlertsEnabled(bool enabled)
{
    if (m_alertsEnabled == enabled)
        return;
    m_alertsEnabled = enabled;
    Q_EMIT changed();
}

// The sheet knows only whether a secret exists, from a load or from its own save, and never shows
// its value.
QString AdvancedOpsSheetState::secretHint() const
{
    if (m_secretConfigured)
        return QStringLiteral("Configured (leave blank to keep existing)");
    return QStringLiteral("HMAC-SHA256 secret for X-Quorvex-Signature");
}

// The stored error described the previous text, so any edit removes it. The new text is judged
// when the user saves or sends a test.
void AdvancedOpsSheetState::setWebhookUrl(const QString& url)
{
    if (m_webhookUrl == url)
        return;
    m_webhookUrl = url;
    m_webhookError.clear();
    Q_EMIT changed();
}

// Reads everything again, not just the room, and is used after a room change as well as after a
// room action. The room id is captured twice: once for the request and once to recognise a late
// answer.
void AdvancedOpsSheetState::loadAll()
{
    m_load.run([ai = ai(), room = m_selectedRoom] { return readAll(ai, room); },
               [this, room = m_selectedRoom](Snapshot snapshot) {
                   // A room read before another was chosen, or before it went away, says
                   // nothing of the room shown now.
                   if (room == m_selectedRoom) {
                       m_members.setRecords(snapshot.room.members);
                       m_roomLocked = snapshot.room.locked;
                   }
                   m_agents.setRecords(std::move(snapshot.agents));
                   m_diagnostics = std::move(snapshot.diagnostics);
                   // Counts every entry received: 37 entries give a count of 37 beside 10 listed
                   // rows.
                   m_auditCount = int(snapshot.audit.size());
                   m_audit.setRecords(firstRows<AuditTrailRow>(snapshot.audit, kAuditRowsShown));
                   m_analytics = std::move(snapshot.analytics);
                   m_crmLogs.setRecords(firstRows<CrmActivityRow>(snapshot.crmLogs, kCrmRowsShown));
                   // An unsaved change of the switch gives way to what the service holds;
                   // text in the address field is never replaced.
                   m_alertsEnabled = snapshot.alerts.enabled;
                   m_secretConfigured = snapshot.alerts.hasSecret;
                   if (m_webhookUrl.isEmpty() && !snapshot.alerts.webhookUrl.isEmpty())
                       m_webhookUrl = snapshot.alerts.webhookUrl;
                   m_loaded = true;
               });
}

void AdvancedOpsSheetState::chooseRoom(const QString& roomId)
{
    m_selectedRoom = roomId;
    Q_EMIT changed();
    loadAll();
}

// Needs a selected room. The answer is a plain text shown as an ordinary notice, and the reload
// that follows brings the members and lock state as the service now holds them.
void AdvancedOpsSheetState::sendConfAction(const QString& action, const QString& member)
{
    if (m_selectedRoom.isEmpty())
        return;
    m_room.run([ai = ai(), action, room = m_selectedRoom, member] { return ai->controlConferenceRoom(action, room, member); },
               [this](QString text) {
                   Q_EMIT noticeRequested(text, false);
                   loadAll();
               });
}

// Sends the switch, the trimmed address and, if one was typed, a new secret. A save still in
// progress makes further calls do nothing.
void AdvancedOpsSheetState::saveNocAlerts(const QString& secret)
{
    if (saving())
        return;
    const QString url = m_webhookUrl.trimmed();
    // A blank address is accepted only while alerts are off, but a text that was typed must be
    // valid in both cases.
    if (!webhookUsable(url, !m_alertsEnabled))
        return;
    // No value stands for "keep the existing secret", matching the hint in the field. A secret of
    // spaces alone counts as blank.
    std::optional<QString> newSecret;
    if (!secret.trimmed().isEmpty())
        newSecret = secret.trimmed();
    m_save.run([ai = ai(), enabled = m_alertsEnabled, newSecret, url] { return ai->saveNocAlertsConfig(enabled, newSecret, url); },
               [this, gaveSecret = newSecret.has_value()](std::optional<QString> error) {
                   if (error) {
                       Q_EMIT noticeRequested(*error, true);
                       return;
                   }
                   // Follows a successful save that carried a secret, so the hint changes without
                   // another load. After a failure the early return leaves both the flag and the
                   // typed secret alone.
                   if (gaveSecret) {
                       m_secretConfigured = true;
                       Q_EMIT secretSaved();
                   }
                   Q_EMIT noticeRequested(QStringLiteral("NOC alert webhook configuration saved."), false);
               });
}

// Tests the address now in the field, saved or not. A blank one is refused even while alerts are
// off, because a test needs a destination.
void AdvancedOpsSheetState::sendTestAlert()
{
    if (sending())
        return;
    const QString url = m_webhookUrl.trimmed();
    if (!webhookUsable(url, false))
        return;
    m_test.run([ai = ai(), url] { return ai->sendTestNocAlert(url); },
               [this](QString text) { Q_EMIT noticeRequested(text, false); });
}

// Stores the verdict for the address field and, on refusal, also raises an error notice. Callers
// must stop when it returns false, since the user has already been told why.
bool AdvancedOpsSheetState::webhookUsable(const QString& url, bool blankAllowed)
{
    m_webhookError = webhookProblem(url, blankAllowed);
    if (m_webhookError.isEmpty())
        return true;
    Q_EMIT changed();
    Q_EMIT noticeRequested(m_webhookError, true);
    return false;
}

// ---- rules ------------------------------------------------------------------------------

int AdvancedOpsSheetState::clampSegment(int index) { return std::clamp(index, 0, 2); }

QStringList AdvancedOpsSheetState::analyticsLinesFor(const Json& analytics)
{
    // A part that is missing, or is not an object, counts as empty: its counts read 0.
    const Json sentiment = json::objectAt(analytics, "sentiment_breakdown");
    const Json languages = json::objectAt(analytics, "languages");
    const Json crm = json::objectAt(analytics, "crm_auto_logs");
    // Counts pass through as text and are not added up or checked against each other.
    const auto count = [](const Json& obj, std::string_view key) { return textOr(obj, key, QStringLiteral("0")); };
    // Passing all values to one arg call fills the markers in a single pass, so a value that
    // contains "%2" is not taken for a marker.
    return {
        QStringLiteral("• Avg Sentiment Score: %1 (+%2 pos · %3 neu · %4 neg · %5 escalated)")
            .arg(count(analytics, "avg_sentiment_score"), count(sentiment, "positive"), count(sentiment, "neutral"),
                 count(sentiment, "negative"), count(sentiment, "escalated")),
        QStringLiteral("• Languages: EN %1 · UR %2 · AR %3 · HI %4")
            .arg(count(languages, "en"), count(languages, "ur"), count(languages, "ar"), count(languages, "hi")),
        QStringLiteral("• CRM Auto-Logged: %1 total (%2 synced · %3 failed)")
            .arg(count(crm, "total"), count(crm, "synced"), count(crm, "failed")),
    };
}

// Gives the shortest text that still reads back as the same number and makes whole numbers look
// like decimals: 12 becomes "12.0", 0.5 stays "0.5", and an exponent form such as "1e+30" gets no
// suffix.
QString AdvancedOpsSheetState::latencyText(double ms)
{
    QString text = QString::number(ms, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// The transport line is fixed text and does not come from the snapshot. FreeSWITCH shows its
// uptime text where the two stores show an online flag.
QStringList AdvancedOpsSheetState::healthLinesFor(const NocDiagnosticsSnapshot& d)
{
    const auto online = [](bool up) { return up ? QStringLiteral("Online") : QStringLiteral("Down"); };
    QString providers = QStringLiteral("Ready on server");
    if (!d.aiProviders.isEmpty())
        providers = d.aiProviders.join(QStringLiteral(", "));
    return {
        QStringLiteral("• PostgreSQL: %1 (%2 ms)").arg(online(d.postgresOnline), latencyText(d.postgresLatencyMs)),
        QStringLiteral("• Redis Cache: %1 (%2 ms)").arg(online(d.redisOnline), latencyText(d.redisLatencyMs)),
        QStringLiteral("• FreeSWITCH Engine: %1 (%2 sessions)").arg(d.freeswitchUptime, QString::number(d.sessionsTotal)),
        QStringLiteral("• Transport Profiles: WSS :443 (TLS 1.3), SIP Internal :7443, Trunk External :5080"),
        QStringLiteral("• AI LLM Providers: ") + providers,
    };
}

// Returns the message to show, or an empty string when the address is usable. It trims for itself,
// so it gives the same answer for raw field text as for the trimmed text its caller passes.
QString AdvancedOpsSheetState::webhookProblem(const QString& url, bool blankAllowed)
{
    const QString text = url.trimmed();
    if (text.isEmpty() && blankAllowed)
        return {};
    const QUrl parsed(text, QUrl::StrictMode);
    // Plain http, a missing host, an inner space or a user name before the host are all refused
    // with the same message. QUrl gives the scheme in lower case, so "HTTPS" passes the
    // comparison.
    const bool usable = parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty()
        && parsed.userInfo().isEmpty() && !text.contains(QLatin1Char(' '));
    if (usable)
        return {};
    return QStringLiteral("Enter the alert webhook as a full https:// address.");
}

} // namespace quorvex
