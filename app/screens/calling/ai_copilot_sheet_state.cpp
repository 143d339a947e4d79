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
    return QStringLiteral("%1 %2%").arg(m_suggestion->sentiment.toUpper()).arg(m_suggestion->sentimentScore);
}

bool AiCopilotSheetState::sentimentCritical() const
{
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
    coachAsync(text);
}

QCoro::Task<void> AiCopilotSheetState::coachAsync(QString text)
{
    QPointer<AiCopilotSheetState> self(this);
    QPointer<AiArea> ai = this->ai();
    if (!ai || text.trimmed().isEmpty())
        co_return;
    const quint64 request = ++m_latest;
    ++m_inFlight;
    m_error.clear();
    Q_EMIT changed();
    const QString callId = m_call.callUuid;
    const QString caller = m_call.number;
    const CopilotAnalysis answer = co_await ai->analyzeLiveCallCopilot(callId, caller, text);
    if (!self)
        co_return;
    --m_inFlight;
    // A newer request went out meanwhile: its answer decides what shows.
    if (request == m_latest) {
        if (answer.suggestion)
            m_suggestion = answer.suggestion;
        m_error = answer.error.value_or(QString());
    }
    Q_EMIT changed();
}

} // namespace quorvex
