/*
 * Feeds the AI control sheet from one joined read whose answers replace the readiness and the
 * three lists together. The writes share one action and one gate, busy(), and end in written(): a
 * success starts that read again and keeps the gate shut until it answers, while a failure only
 * sets the flash line. Caller briefs take a separate path, keyed by hand-off id, which a refresh
 * neither fills nor empties. The static functions at the end turn records into labels, colours and
 * rows without touching the state.
 */
#include "screens/team/ai_control_sheet_state.h"

#include "controller/ai_area.h"
#include "controller/api_service.h"
#include "theme/pbx_palette.h"

#include <algorithm>

namespace quorvex {

namespace {

const QString kPending = QStringLiteral("pending_approval");

// The four reads of a refresh, started together and joined; a user who is not an
// administrator asks for neither readiness nor tool executions.
QCoro::Task<AiControlSheetState::Snapshot> readAll(AiArea* ai, bool admin, QString filter)
{
    // For a user who is not an administrator, readiness stays unset and approvals empty, and
    // refresh() stores them that way over whatever was held.
    AiControlSheetState::Snapshot snapshot;
    if (admin) {
        // Each call is kept as a task before the first co_await. Awaiting each one where it is
        // made would run the reads one after another.
        QCoro::Task<std::optional<AiControlReadiness>> readiness = ai->fetchAiControlReadiness();
        QCoro::Task<QList<AiToolApprovalItem>> approvals = ai->fetchAiToolExecutions(filter);
        QCoro::Task<QList<AiHandoffItem>> handoffs = ai->fetchAiHandoffs();
        QCoro::Task<QList<AiLeadItem>> leads = ai->fetchAiLeads();
        std::optional<AiControlReadiness> readinessAnswer = co_await readiness;
        snapshot.readiness = std::move(readinessAnswer);
        QList<AiToolApprovalItem> approvalsAnswer = co_await approvals;
        snapshot.approvals = std::move(approvalsAnswer);
        QList<AiHandoffItem> handoffsAnswer = co_await handoffs;
        snapshot.handoffs = std::move(handoffsAnswer);
        QList<AiLeadItem> leadsAnswer = co_await leads;
        snapshot.leads = std::move(leadsAnswer);
        co_return snapshot;
    }
    QCoro::Task<QList<AiHandoffItem>> handoffs = ai->fetchAiHandoffs();
    QCoro::Task<QList<AiLeadItem>> leads = ai->fetchAiLeads();
    QList<AiHandoffItem> handoffsAnswer = co_await handoffs;
    snapshot.handoffs = std::move(handoffsAnswer);
    QList<AiLeadItem> leadsAnswer = co_await leads;
    snapshot.leads = std::move(leadsAnswer);
    co_return snapshot;
}

// The caller passes ok separately because value is never a sign of it: a missing part still gets a
// fallback text.
QVariantMap statusRow(const QString& label, const QString& value, bool ok)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("ok"), ok}};
}

} // namespace

AiControlSheetState::AiControlSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void AiControlSheetState::setTabIndex(int index)
{
    // Clamping comes before the comparison, so asking for 7 while tab 3 is shown changes nothing
    // and emits nothing.
    const int clamped = clampTab(index);
    if (clamped == m_tabIndex)
        return;
    m_tabIndex = clamped;
    Q_EMIT changed();
}

// Without a controller nobody is an administrator: refresh() then takes the shorter read and
// decideApproval() sends nothing.
bool AiControlSheetState::isAdmin() const { return controller() && controller()->isAdminUser(); }

bool AiControlSheetState::isSuperAdmin() const { return controller() && controller()->isSuperAdminUser(); }

QVariantList AiControlSheetState::statusRows() const
{
    return m_readiness ? statusRowsFor(*m_readiness) : QVariantList();
}

QStringList AiControlSheetState::tabLabels() const
{
    return tabLabelsFor(m_readiness, m_approvals.records(), m_handoffs.records(), int(m_leads.records().size()));
}

// The unnamed number is ignored here. It lets a QML binding pass packetRevision and so be
// evaluated again when the briefs change. An unknown id gives a default brief, which only
// hasPacket() tells from a held one.
AiHandoffPacket AiControlSheetState::packetFor(const QString& handoffId, int) const
{
    return m_packets.value(handoffId);
}

bool AiControlSheetState::hasPacket(const QString& handoffId, int) const { return m_packets.contains(handoffId); }

bool AiControlSheetState::packetLoading(const QString& handoffId, int) const { return m_packetLoads.contains(handoffId); }

void AiControlSheetState::refresh()
{
    // The role and the filter are copied when the read starts, so a change during the read affects
    // only the next one.
    const bool admin = isAdmin();
    m_load.run([ai = ai(), admin, filter = m_approvalFilter] { return readAll(ai, admin, filter); },
               [this](Snapshot snapshot) {
                   m_readiness = std::move(snapshot.readiness);
                   m_approvals.setRecords(std::move(snapshot.approvals));
                   m_handoffs.setRecords(std::move(snapshot.handoffs));
                   m_leads.setRecords(std::move(snapshot.leads));
                   m_loaded = true;
                   // Reopens the write buttons only now that the lists hold the state after the
                   // write.
                   m_settling = false;
               });
}

void AiControlSheetState::setApprovalFilter(const QString& filter)
{
    // Any value other than the pending one becomes empty, which lifts the filter. The change is
    // emitted before the read, so the new choice shows while the old list is still there.
    m_approvalFilter = filter == kPending ? kPending : QString();
    Q_EMIT changed();
    refresh();
}

void AiControlSheetState::decideApproval(const AiToolApprovalItem& item, bool approve)
{
    // A second press during a write or its refresh is dropped silently, as is one on an item
    // already decided.
    if (busy() || !isAdmin() || !item.isPendingApproval())
        return;
    QString success = QStringLiteral("Denied ") + item.toolName + QLatin1Char('.');
    if (approve)
        success = QStringLiteral("Approved ") + item.toolName + QLatin1Char('.');
    // The id and the text are captured by value, since the answer arrives after this call, and its
    // reference to the item, have ended.
    m_write.run([ai = ai(), approve, id = item.id] { return ai->decideAiToolExecution(approve, id); },
                [this, success](std::optional<QString> error) { written(error, success); });
}

void AiControlSheetState::acceptHandoff(const AiHandoffItem& item)
{
    // The same canAccept() test gives the number on the Handoffs tab, so that number matches what
    // can be sent from here.
    if (busy() || !item.canAccept())
        return;
    const QString success = QStringLiteral("Recorded acceptance for ") + item.agentName + QStringLiteral(" handoff.");
    m_write.run([ai = ai(), id = item.id] { return ai->acceptAiHandoff(id); },
                [this, success](std::optional<QString> error) { written(error, success); });
}

void AiControlSheetState::updateLead(const AiLeadItem& lead, const QString& status)
{
    // Choosing the status a lead already has sends nothing and leaves the flash line as it was.
    if (busy() || lead.status == status)
        return;
    const QString success = QStringLiteral("Updated ") + lead.name + QStringLiteral(" to ") + status + QLatin1Char('.');
    m_write.run([ai = ai(), id = lead.id, status] { return ai->updateAiLeadStatus(id, status); },
                [this, success](std::optional<QString> error) { written(error, success); });
}

void AiControlSheetState::setKillSwitch(bool engage)
{
    // The switch is shown only to the super administrator, over a readiness that says
    // which way it stands; a press that no longer matches it sends nothing.
    if (busy() || !isSuperAdmin() || !m_readiness || engage == m_readiness->killSwitchEngaged)
        return;
    QString success = QStringLiteral("AI kill switch released.");
    if (engage)
        success = QStringLiteral("AI kill switch engaged.");
    // The held readiness is not touched here: killSwitchEngaged() turns only when the refresh
    // after the write has read it back.
    m_write.run([ai = ai(), engage] { return ai->setAiKillSwitch(engage); },
                [this, success](std::optional<QString> error) { written(error, success); });
}

void AiControlSheetState::togglePacket(const QString& handoffId)
{
    // One fetch at a time for a hand-off, while those of different hand-offs may overlap.
    if (m_packetLoads.contains(handoffId))
        return;
    // Raised ahead of both branches, because closing a brief and starting a fetch each change what
    // the brief getters answer.
    ++m_packetRevision;
    // Removal is both the test and the closing. A closed brief is not kept, so opening it again
    // fetches it anew.
    if (m_packets.remove(handoffId) > 0) {
        Q_EMIT changed();
        return;
    }
    // Marked before the run starts, so the removal in the answer always comes after the mark.
    m_packetLoads.insert(handoffId);
    const bool started = m_packet.run([ai = ai(), handoffId] { return ai->fetchAiHandoffPacket(handoffId); },
                                      [this, handoffId](std::optional<AiHandoffPacket> packet) {
                                          // The mark goes before the answer is looked at, so a
                                          // failed fetch can be tried again.
                                          m_packetLoads.remove(handoffId);
                                          ++m_packetRevision;
                                          if (!packet) {
                                              _flash(QStringLiteral("Context packet unavailable for this handoff."), true);
                                              return;
                                          }
                                          m_packets.insert(handoffId, *packet);
                                      });
    // A run that did not start brings no answer to clear the mark, and a mark left behind would
    // block every later toggle of this hand-off.
    if (!started) {
        m_packetLoads.remove(handoffId);
        Q_EMIT changed();
    }
}

// Emits nothing itself, and holds a single message: a new one replaces the last, whether success
// or error.
void AiControlSheetState::_flash(const QString& text, bool error)
{
    m_flashText = text;
    m_flashIsError = error;
}

void AiControlSheetState::written(const std::optional<QString>& error, const QString& success)
{
    // Only an answer without a failure text counts as done: a refusal is said as one.
    if (error) {
        // Even an empty failure text counts as a failure. No refresh follows, so the lists stay as
        // they were and the buttons come back with the end of the write.
        _flash(*error, true);
        return;
    }
    _flash(success, false);
    // The buttons stay off until the lists show the change.
    m_settling = true;
    // Must follow the setting of m_settling, which this read's answer clears.
    refresh();
}

// ---- rules ------------------------------------------------------------------------------

int AiControlSheetState::clampTab(int index) { return std::clamp(index, 0, 3); }

QColor AiControlSheetState::toneOf(const QString& status)
{
    const QString s = status.toLower();
    const auto has = [&s](const char* part) { return s.contains(QLatin1String(part)); };
    // Parts of words are matched and the first group that fits wins. "pending_approval" contains
    // "approv", so it is kept out here by its "pending" and falls through to the warning colour.
    if (has("bridged") || (has("approv") && !has("pending")) || has("won") || has("ok") || has("succeeded"))
        return StatusTone::good();
    if (has("fail") || has("deny") || has("declin") || has("high") || has("kill"))
        return StatusTone::critical();
    if (has("pending") || has("unconfirmed") || has("context"))
        return StatusTone::warning();
    // A word that fits no group, an empty one included, gets the neutral colour.
    return StatusTone::info();
}

QString AiControlSheetState::spaced(const QString& word)
{
    // Works on a copy because replace() edits in place: "call_back" becomes "call back".
    QString out = word;
    return out.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QStringList AiControlSheetState::tabLabelsFor(const std::optional<AiControlReadiness>& readiness,
                                              const QList<AiToolApprovalItem>& approvals,
                                              const QList<AiHandoffItem>& handoffs, int leads)
{
    qint64 pending = 0;
    // The count in the readiness is preferred, even when it is 0, because the held approvals
    // depend on the filter and on the role.
    if (readiness)
        pending = readiness->pendingApprovals;
    else
        pending = std::count_if(approvals.cbegin(), approvals.cend(),
                                [](const AiToolApprovalItem& a) { return a.isPendingApproval(); });
    const qint64 acceptable =
        std::count_if(handoffs.cbegin(), handoffs.cend(), [](const AiHandoffItem& h) { return h.canAccept(); });
    // Zero leaves the bare label. With 3 pending, 2 of 5 hand-offs acceptable and no leads, the
    // labels are "Approvals (3)", "Handoffs (2)" and "Leads".
    const auto counted = [](const char* label, qint64 n) {
        const QString text = QString::fromLatin1(label);
        return n < 1 ? text : text + QStringLiteral(" (%1)").arg(n);
    };
    // The order must match the tab indices 0 to 3 that clampTab() allows.
    return {counted("Approvals", pending), counted("Handoffs", acceptable), counted("Leads", leads),
            QStringLiteral("Status & Kill")};
}

QString AiControlSheetState::handoffTitle(const AiHandoffItem& item)
{
    if (item.currentTarget.isEmpty())
        return item.agentName;
    return item.agentName + QStringLiteral(" → Ext ") + item.currentTarget;
}

QString AiControlSheetState::handoffDetail(const AiHandoffItem& item)
{
    QString line = QStringLiteral("Reason: ") + spaced(item.reason) + QStringLiteral(" · Mode: ") + item.mode.toUpper();
    // Presence is tested, not the size: 12340 ms gives "12.3s", and a measured 0 still shows as
    // "0.0s".
    if (item.timeToHumanMs)
        line += QStringLiteral(" · ") + QString::number(double(*item.timeToHumanMs) / 1000.0, 'f', 1) + QLatin1Char('s');
    return line;
}

QString AiControlSheetState::leadContact(const AiLeadItem& lead)
{
    // The phone decides: without one the email is not shown either.
    if (lead.phone.isEmpty())
        return {};
    if (lead.email.isEmpty())
        return lead.phone;
    return lead.phone + QStringLiteral(" · ") + lead.email;
}

QVariantList AiControlSheetState::statusRowsFor(const AiControlReadiness& r)
{
    // A name of blanks alone counts as not loaded. Trimming serves only this test, and the name is
    // shown as it came.
    const bool hasModule = r.streamingModule && !r.streamingModule->trimmed().isEmpty();
    QString module = QStringLiteral("Not loaded");
    if (hasModule)
        module = *r.streamingModule;
    QString stt = QStringLiteral("None configured");
    if (!r.sttProviders.isEmpty())
        stt = r.sttProviders.join(QStringLiteral(" → "));
    // The built-in voice is named when no provider is listed, yet its row is marked not ok. Voice
    // cloning is mentioned only beside a provider.
    QString tts = QStringLiteral("Built-in Flite");
    if (!r.ttsProviders.isEmpty()) {
        tts = r.ttsProviders.join(QStringLiteral(" → "));
        if (r.voiceCloningReady)
            tts += QStringLiteral(" (Clone Ready)");
    }
    QString rag = QStringLiteral("Multilingual BM25 + Fuzzy");
    if (r.embeddingsReady)
        rag = QStringLiteral("Hybrid Vector + Multilingual BM25");
    QString flag = QStringLiteral("Turn-based mode");
    if (r.streamingFlagEnabled)
        flag = QStringLiteral("AI_STREAMING_MEDIA=1");
    // Retrieval is the one row that is ok in either case, since both of its texts name a usable
    // search.
    return {
        statusRow(QStringLiteral("FreeSWITCH Stream Module"), module, hasModule),
        statusRow(QStringLiteral("Streaming Gateway Flag"), flag, r.streamingFlagEnabled),
        statusRow(QStringLiteral("STT Failover Chain"), stt, !r.sttProviders.isEmpty()),
        statusRow(QStringLiteral("TTS & Voice Cloning"), tts, !r.ttsProviders.isEmpty()),
        statusRow(QStringLiteral("Knowledge Retrieval (RAG)"), rag, true),
    };
}

} // namespace quorvex
