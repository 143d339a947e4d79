#pragma once

// The ring group sheet's state (UI thread): a new group, or the edited one's name, members
// in ring order, strategy, ring time and where an unanswered call goes; the rules of its
// footer and the create, update and delete it sends through the controller.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include "models/pbx_models.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quorvex {

class RingGroupFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    // The group number of a new group; the edited one's is only shown in the subtitle.
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY changed)
    // Extension numbers in ring order.
    Q_PROPERTY(QStringList members READ members WRITE setMembers NOTIFY changed)
    Q_PROPERTY(QString strategy READ strategy WRITE setStrategy NOTIFY changed)
    Q_PROPERTY(QVariantList strategyItems READ strategyItems NOTIFY changed)
    Q_PROPERTY(QString ringTimeText READ ringTimeText WRITE setRingTimeText NOTIFY changed)
    // "Then": picking another kind empties the target.
    Q_PROPERTY(QString fallbackType READ fallbackType WRITE setFallbackType NOTIFY changed)
    Q_PROPERTY(QVariantList fallbackItems READ fallbackItems NOTIFY changed)
    Q_PROPERTY(QString fallbackTarget READ fallbackTarget WRITE setFallbackTarget NOTIFY changed)
    // No target for hanging up.
    Q_PROPERTY(bool showsTarget READ showsTarget NOTIFY changed)
    // "Whose voicemail" or "Which one".
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY changed)

public:
    explicit RingGroupFormSheetState(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString number() const { return m_number; }
    void setNumber(const QString& text) { setField(m_number, text); }
    QStringList members() const { return m_members; }
    void setMembers(const QStringList& numbers) { setField(m_members, numbers); }
    QString strategy() const { return m_strategy; }
    void setStrategy(const QString& value) { setField(m_strategy, value); }
    QVariantList strategyItems() const { return PbxFormFields::_items(strategies(), m_strategy); }
    QString ringTimeText() const { return m_ringTimeText; }
    void setRingTimeText(const QString& text) { setField(m_ringTimeText, text); }
    QString fallbackType() const { return m_fallbackType; }
    void setFallbackType(const QString& type);
    QVariantList fallbackItems() const { return PbxFormFields::_items(fallbacks(), m_fallbackType); }
    QString fallbackTarget() const { return m_fallbackTarget; }
    void setFallbackTarget(const QString& target) { setField(m_fallbackTarget, target); }
    bool showsTarget() const { return m_fallbackType != DestinationType::Hangup; }
    QString targetLabel() const;

    QString title() const override;
    QString subtitle() const override;

    // How to ring them (value, label), in order.
    static const PbxFormFields::ItemMap& strategies();
    // What happens when nobody answers (value, label), in order.
    static const PbxFormFields::ItemMap& fallbacks();
    // Why the form cannot be sent, as the footer says it; empty when it can. `hadPeople`:
    // the edited group had members (a group without any may be saved without).
    static QString problemFor(bool creating, const QString& name, const QString& number, const QStringList& members,
                              bool hadPeople, const QString& ringTimeText);

protected:
    void fill() override;
    FormProblem problemText() const override;
    Write saveWrite() const override;
    Write deleteWrite() const override;
    QString editedTenant() const override;
    void tenantChosen() override;
    QString addLabel() const override { return QStringLiteral("Add ring group"); }

private:
    PbxEdited<PbxRingGroup> m_existing{this};
    QString m_name;
    QString m_number;
    QStringList m_members;
    QString m_strategy = QStringLiteral("simultaneous");
    QString m_ringTimeText = QStringLiteral("25");
    QString m_fallbackType = QString(DestinationType::Voicemail);
    QString m_fallbackTarget;
};

} // namespace quorvex
