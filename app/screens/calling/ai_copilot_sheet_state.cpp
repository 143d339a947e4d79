/*
 * Runs the copilot's questions about one call and keeps what the sheet shows of the answers. A
 * topic or typed text goes through coach(), which sends it with the call's id and number, and the
 * answer updates the stored suggestion and error that the getters read. The call should be set
 * before the first question, since its id and number are read as the question starts.
 */
#include "screens/calling/ai_copilot_sheet_state.h"

#include "controller/ai_area.h"

namespace quorvex {

AiCopilotSheetState::AiCopilotSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void AiCopilotSheetState::setCall(const ActiveSoftphoneCall& call)
{
    m_call = call;
    Q_EMIT changed();
}

void AiCopilotSheetState::setRemark(const QString& text)
{
    if (m_remark == text)
        return;
    m_remark = text;
    Q_EMIT changed();
}

QString AiCopilotSheetState::sentimentPill() const
{
    if (!m_suggestion)
        return {};
    // The "%" after "%2" has no digit behind it, so it stays as text: sentiment "negative" with
    // score 80 gives "NEGATIVE 80%".
    return QStringLiteral("%1 %2%").arg(m_suggestion->sentiment.toUpper()).arg(m_suggestion->sentimentScore);
}

bool AiCopilotSheetState::sentimentCritical() const
{
    // The match is exact and in lower case, on the raw sentiment rather than the upper-cased pill
    // text. No suggestion counts as not critical.
    return m_suggestion
        && (m_suggestion->sentiment == QLatin1String("escalating") || m_suggestion->sentiment == QLatin1String("negative"));
}

QStringList AiCopilotSheetState::topics()
{
    return {QStringLiteral("Customer asking about billing limit & pricing"),
            QStringLiteral("Customer reports audio quality problem"),
            QStringLiteral("Customer wants urgent refund or cancellation")};
}

void AiCopilotSheetState::pickTopic(const QString& topic)
{
    setRemark(topic);
    coach(topic);
}

void AiCopilotSheetState::coach(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // Copied before the request starts, so a setCall() while it runs cannot change which call the
    // question is about.
    const QString callId = m_call.callUuid;
    const QString caller = m_call.number;
    m_error.clear();
    // A newer question's answer decides what shows.
    m_coach.run([area = ai(), callId, caller, text] { return area->analyzeLiveCallCopilot(callId, caller, text); },
                [this](const CopilotAnalysis& answer) {
                    // An answer without a suggestion leaves the previous one on show, while the
                    // error is replaced each time and becomes empty when the answer has none.
                    if (answer.suggestion)
                        m_suggestion = answer.suggestion;
                    m_error = answer.error.value_or(QString());
                });
}

} // namespace quorvex
