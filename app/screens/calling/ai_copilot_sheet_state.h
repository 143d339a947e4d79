#pragma once

// The live AI call copilot sheet's state (UI thread), made with one opening of the sheet
// and gone with it: the call it coaches on, the last suggestion, the busy flag and the
// last error. Requests may overlap (the field's submit is not held back while busy); the
// newest request's answer is the one shown, and an older answer arriving later is dropped.

#include "models/comms_models.h"
#include "models/softphone_call.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class AiCopilotSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::ActiveSoftphoneCall call READ call WRITE setCall NOTIFY changed)
    Q_PROPERTY(QString remark READ remark WRITE setRemark NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasSuggestion READ hasSuggestion NOTIFY changed)
    Q_PROPERTY(QString suggestedReply READ suggestedReply NOTIFY changed)
    // "<SENTIMENT> <score>%", and whether it reads critical.
    Q_PROPERTY(QString sentimentPill READ sentimentPill NOTIFY changed)
    Q_PROPERTY(bool sentimentCritical READ sentimentCritical NOTIFY changed)
    Q_PROPERTY(QStringList topics READ topics CONSTANT)

public:
    explicit AiCopilotSheetState(QObject* parent = nullptr);

    ActiveSoftphoneCall call() const { return m_call; }
    void setCall(const ActiveSoftphoneCall& call);
    QString remark() const { return m_remark; }
    void setRemark(const QString& text);
    bool busy() const { return m_coach.busy(); }
    QString error() const { return m_error; }
    bool hasSuggestion() const { return m_suggestion.has_value(); }
    QString suggestedReply() const { return m_suggestion ? m_suggestion->suggestedReply : QString(); }
    QString sentimentPill() const;
    bool sentimentCritical() const;
    static QStringList topics();

    // A topic chip: its text goes into the field and is asked about.
    Q_INVOKABLE void pickTopic(const QString& topic);
    // Asks about the text; nothing for blank text.
    Q_INVOKABLE void coach(const QString& text);

private:
    ActiveSoftphoneCall m_call;
    QString m_remark;
    std::optional<AiCopilotSuggestion> m_suggestion;
    QString m_error;
    ScreenAction m_coach{this, {.overlap = ScreenAction::Overlap::NewestWins}};
};

} // namespace quorvex
