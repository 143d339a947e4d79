#pragma once

// The queue sheet's state (UI thread): a new queue, or the edited one's name, on switch,
// agents, strategy, longest wait, call back, where an unanswered call goes and the backup
// people; the rules of its footer and the create, update and delete it sends through the
// controller.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include "models/pbx_models.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quorvex {

class QueueFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    // The queue number of a new queue; the edited one's is only shown in the subtitle.
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY changed)
    Q_PROPERTY(bool queueOn READ queueOn WRITE setQueueOn NOTIFY changed)
    // Extension numbers in the order they were picked.
    Q_PROPERTY(QStringList agents READ agents WRITE setAgents NOTIFY changed)
    Q_PROPERTY(QStringList backupAgents READ backupAgents WRITE setBackupAgents NOTIFY changed)
    Q_PROPERTY(QString strategy READ strategy WRITE setStrategy NOTIFY changed)
    Q_PROPERTY(QVariantList strategyItems READ strategyItems NOTIFY changed)
    Q_PROPERTY(QString longestWaitText READ longestWaitText WRITE setLongestWaitText NOTIFY changed)
    Q_PROPERTY(QString backupDelayText READ backupDelayText WRITE setBackupDelayText NOTIFY changed)
    Q_PROPERTY(QString answerGoalText READ answerGoalText WRITE setAnswerGoalText NOTIFY changed)
    Q_PROPERTY(bool callBack READ callBack WRITE setCallBack NOTIFY changed)
    // "Then": picking another kind empties the target.
    Q_PROPERTY(QString overflowType READ overflowType WRITE setOverflowType NOTIFY changed)
    Q_PROPERTY(QVariantList overflowItems READ overflowItems NOTIFY changed)
    Q_PROPERTY(QString overflowTarget READ overflowTarget WRITE setOverflowTarget NOTIFY changed)
    Q_PROPERTY(bool showsTarget READ showsTarget NOTIFY changed)
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY changed)
    Q_PROPERTY(QString targetHelp READ targetHelp NOTIFY changed)

public:
    explicit QueueFormSheetState(QObject* parent = nullptr);

    // What the rules read of the form.
    struct Fields {
        QString name;
        QString number;
        QStringList agents;
        QString longestWait;
        QString backupDelay;
        QString answerGoal;
    };

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString number() const { return m_number; }
    void setNumber(const QString& text) { setField(m_number, text); }
    bool queueOn() const { return m_queueOn; }
    void setQueueOn(bool on) { setField(m_queueOn, on); }
    QStringList agents() const { return m_agents; }
    void setAgents(const QStringList& numbers) { setField(m_agents, numbers); }
    QStringList backupAgents() const { return m_backupAgents; }
    void setBackupAgents(const QStringList& numbers) { setField(m_backupAgents, numbers); }
    QString strategy() const { return m_strategy; }
    void setStrategy(const QString& value) { setField(m_strategy, value); }
    QVariantList strategyItems() const { return PbxFormFields::_items(strategies(), m_strategy); }
    QString longestWaitText() const { return m_longestWaitText; }
    void setLongestWaitText(const QString& text) { setField(m_longestWaitText, text); }
    QString backupDelayText() const { return m_backupDelayText; }
    void setBackupDelayText(const QString& text) { setField(m_backupDelayText, text); }
    QString answerGoalText() const { return m_answerGoalText; }
    void setAnswerGoalText(const QString& text) { setField(m_answerGoalText, text); }
    bool callBack() const { return m_callBack; }
    void setCallBack(bool on) { setField(m_callBack, on); }
    QString overflowType() const { return m_overflowType; }
    void setOverflowType(const QString& type);
    QVariantList overflowItems() const { return PbxFormFields::_items(overflows(), m_overflowType); }
    QString overflowTarget() const { return m_overflowTarget; }
    void setOverflowTarget(const QString& target) { setField(m_overflowTarget, target); }
    bool showsTarget() const { return m_overflowType != DestinationType::Hangup; }
    QString targetLabel() const;
    QString targetHelp() const;

    QString title() const override;
    QString subtitle() const override;

    // How to ring them (value, label), in order.
    static const PbxFormFields::ItemMap& strategies();
    // What happens when nobody answers (value, label), in order.
    static const PbxFormFields::ItemMap& overflows();
    // Why the form cannot be sent, as the footer says it; empty when it can. `hadPeople`:
    // the edited queue had agents (a queue without any may be saved without).
    static FormProblem problemFor(bool creating, const Fields& fields, bool hadPeople);

protected:
    void fill() override;
    FormProblem problemText() const override;
    Write saveWrite() const override;
    Write deleteWrite() const override;
    QString editedTenant() const override;
    void tenantChosen() override;
    QString addLabel() const override { return QStringLiteral("Add queue"); }

private:
    PbxEdited<PbxQueue> m_existing{this};
    QString m_name;
    QString m_number;
    bool m_queueOn = true;
    QStringList m_agents;
    QStringList m_backupAgents;
    QString m_strategy = QStringLiteral("longest-idle-agent");
    QString m_longestWaitText = QStringLiteral("120");
    QString m_backupDelayText = QStringLiteral("20");
    QString m_answerGoalText = QStringLiteral("20");
    bool m_callBack = false;
    QString m_overflowType = QString(DestinationType::Voicemail);
    QString m_overflowTarget;
};

} // namespace quorvex
