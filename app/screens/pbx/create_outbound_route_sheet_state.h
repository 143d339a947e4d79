#pragma once

// The outbound route sheet's state (UI thread): a dial route of the company chosen, as
// typed: its prefix, the primary and backup trunks, the digits stripped and prepended, the
// caller ID and the PIN requirement. It sends `createOutboundRoute` once the name and the
// dial prefix are there.

#include "screens/pbx/pbx_form_state.h"

namespace quorvex {

class CreateOutboundRouteSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString dialPrefix READ dialPrefix WRITE setDialPrefix NOTIFY changed)
    Q_PROPERTY(QString priority READ priority WRITE setPriority NOTIFY changed)
    Q_PROPERTY(QString primaryTrunk READ primaryTrunk WRITE setPrimaryTrunk NOTIFY changed)
    Q_PROPERTY(QString backupTrunk READ backupTrunk WRITE setBackupTrunk NOTIFY changed)
    Q_PROPERTY(QString stripDigits READ stripDigits WRITE setStripDigits NOTIFY changed)
    Q_PROPERTY(QString prepend READ prepend WRITE setPrepend NOTIFY changed)
    Q_PROPERTY(QString outboundCid READ outboundCid WRITE setOutboundCid NOTIFY changed)
    Q_PROPERTY(bool pinRequired READ pinRequired WRITE setPinRequired NOTIFY changed)

public:
    explicit CreateOutboundRouteSheetState(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString dialPrefix() const { return m_dialPrefix; }
    void setDialPrefix(const QString& text) { setField(m_dialPrefix, text); }
    QString priority() const { return m_priority; }
    void setPriority(const QString& text) { setField(m_priority, text); }
    QString primaryTrunk() const { return m_primaryTrunk; }
    void setPrimaryTrunk(const QString& text) { setField(m_primaryTrunk, text); }
    QString backupTrunk() const { return m_backupTrunk; }
    void setBackupTrunk(const QString& text) { setField(m_backupTrunk, text); }
    QString stripDigits() const { return m_stripDigits; }
    void setStripDigits(const QString& text) { setField(m_stripDigits, text); }
    QString prepend() const { return m_prepend; }
    void setPrepend(const QString& text) { setField(m_prepend, text); }
    QString outboundCid() const { return m_outboundCid; }
    void setOutboundCid(const QString& text) { setField(m_outboundCid, text); }
    bool pinRequired() const { return m_pinRequired; }
    void setPinRequired(bool on) { setField(m_pinRequired, on); }

    QString title() const override { return QStringLiteral("+ Add Outbound Dial Route"); }

    // The first field refused (empty or no fit number), with its message; empty when none is.
    static FormProblem problemFor(const QString& name, const QString& dialPrefix, const QString& stripDigits,
                                  const QString& priority);

protected:
    void fill() override;
    FormProblem problemText() const override { return problemFor(m_name, m_dialPrefix, m_stripDigits, m_priority); }
    Write saveWrite() const override;
    QString addLabel() const override { return QStringLiteral("Create Outbound Route"); }

private:
    QString m_name = QStringLiteral("Global PSTN Route");
    QString m_dialPrefix = QStringLiteral("+");
    QString m_priority = QStringLiteral("1");
    QString m_primaryTrunk;
    QString m_backupTrunk;
    QString m_stripDigits = QStringLiteral("0");
    QString m_prepend;
    QString m_outboundCid;
    bool m_pinRequired = false;
};

} // namespace quorvex
