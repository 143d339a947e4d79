/*
 * Holds one call record and the AI answer about it, and works out the sheet's texts from them at
 * each read, so no derived text is stored that could go stale.
 */
#include "screens/ops/ai_summary_sheet_state.h"

#include "controller/ai_area.h"
#include "screens/ops/reports_rules.h"

namespace quorvex {

AiSummarySheetState::AiSummarySheetState(QObject* parent)
    : ScreenState(parent)
{
}

void AiSummarySheetState::setRecord(const CdrRecord& record)
{
    if (record == m_record)
        return;
    m_record = record;
    // The answer describes the previous record, so it must not outlive it.
    m_answer.reset();
    Q_EMIT changed();
}

QString AiSummarySheetState::sentiment() const
{
    return ReportsRules::summarySentiment(m_answer);
}

QString AiSummarySheetState::summary() const
{
    return ReportsRules::summaryText(m_answer, m_record);
}

QStringList AiSummarySheetState::nextSteps() const
{
    return ReportsRules::summaryNextSteps(m_answer);
}

void AiSummarySheetState::load()
{
    // Cleared before asking, so a repeated load does not show the earlier answer meanwhile.
    m_answer.reset();
    m_load.run([area = ai(), record = m_record] { return area->summarizeCallWithAi(record); },
               [this](std::optional<Json> answer) { m_answer = std::move(answer); });
}

} // namespace quorvex
