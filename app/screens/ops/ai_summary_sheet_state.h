#pragma once

// The AI call summary sheet's state (UI thread), made with one opening of the sheet and
// gone with it: the record it was opened for, the answer once it arrived, and the texts
// read from it. An answer that arrives after the sheet closed is dropped.

#include "models/json.h"
#include "models/ops_models.h"
#include "screens/screen_state.h"

#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class AiSummarySheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::CdrRecord record READ record WRITE setRecord NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // "NEUTRAL" while the answer is awaited and when none came.
    Q_PROPERTY(QString sentiment READ sentiment NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // Each led by "• ".
    Q_PROPERTY(QStringList nextSteps READ nextSteps NOTIFY changed)

public:
    explicit AiSummarySheetState(QObject* parent = nullptr);

    CdrRecord record() const { return m_record; }
    void setRecord(const CdrRecord& record);
    bool loading() const { return m_load.busy(); }
    QString sentiment() const;
    QString summary() const;
    QStringList nextSteps() const;

    // Asks for the summary; run as the sheet opens.
    Q_INVOKABLE void load();

private:
    CdrRecord m_record;
    std::optional<Json> m_answer;
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
};

} // namespace quorvex
