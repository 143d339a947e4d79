#pragma once

// The blocked-number sheet's state (UI thread): a number or prefix to block for calls in,
// out or both, for the company chosen; it sends `createBlacklistEntry` once the number is
// there.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include <QVariantList>

namespace quorvex {

class BlacklistFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString numberOrPrefix READ numberOrPrefix WRITE setNumberOrPrefix NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    // "both", "inbound" or "outbound".
    Q_PROPERTY(QString direction READ direction WRITE setDirection NOTIFY changed)
    Q_PROPERTY(QVariantList directionItems READ directionItems CONSTANT)

public:
    explicit BlacklistFormSheetState(QObject* parent = nullptr);

    QString numberOrPrefix() const { return m_numberOrPrefix; }
    void setNumberOrPrefix(const QString& text) { setField(m_numberOrPrefix, text); }
    QString reason() const { return m_reason; }
    void setReason(const QString& text) { setField(m_reason, text); }
    QString direction() const { return m_direction; }
    void setDirection(const QString& value) { setField(m_direction, value); }
    QVariantList directionItems() const;

    QString title() const override { return QStringLiteral("+ Add Blacklist Rule"); }

    // The directions offered, in order (value, label).
    static const PbxFormFields::ItemMap& directions();

protected:
    void fill() override {}
    FormProblem problemText() const override;
    Write saveWrite() const override;
    QString addLabel() const override { return QStringLiteral("Add to Blacklist"); }

private:
    QString m_numberOrPrefix;
    QString m_reason = QStringLiteral("Spam / Fraud Block");
    QString m_direction = QStringLiteral("both");
};

} // namespace quorvex
