#pragma once

// The conference sheet's state (UI thread): a new conference room, or the edited one's name,
// PINs, size, recording and status, as typed; a new room starts with the default PINs of
// the application's settings. It sends `createConference`, `updateConference` or
// `deleteConference`.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include "models/pbx_models.h"

#include <QVariant>
#include <QVariantList>

namespace quorvex {

class ConferenceFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString roomNumber READ roomNumber WRITE setRoomNumber NOTIFY changed)
    Q_PROPERTY(QString memberPin READ memberPin WRITE setMemberPin NOTIFY changed)
    Q_PROPERTY(QString moderatorPin READ moderatorPin WRITE setModeratorPin NOTIFY changed)
    Q_PROPERTY(QString maxMembers READ maxMembers WRITE setMaxMembers NOTIFY changed)
    Q_PROPERTY(bool recordAudio READ recordAudio WRITE setRecordAudio NOTIFY changed)
    // "active" or "inactive"; shown when editing.
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(QVariantList statusItems READ statusItems CONSTANT)
    // "Create Conference Bridge" or "Update Conference".
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)

public:
    explicit ConferenceFormSheetState(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString roomNumber() const { return m_roomNumber; }
    // The edited room keeps its number.
    void setRoomNumber(const QString& text)
    {
        if (!m_existing)
            setField(m_roomNumber, text);
    }
    QString memberPin() const { return m_memberPin; }
    void setMemberPin(const QString& text) { setField(m_memberPin, text); }
    QString moderatorPin() const { return m_moderatorPin; }
    void setModeratorPin(const QString& text) { setField(m_moderatorPin, text); }
    QString maxMembers() const { return m_maxMembers; }
    void setMaxMembers(const QString& text) { setField(m_maxMembers, text); }
    bool recordAudio() const { return m_recordAudio; }
    void setRecordAudio(bool on) { setField(m_recordAudio, on); }
    QString status() const { return m_status; }
    void setStatus(const QString& value) { setField(m_status, value); }
    QVariantList statusItems() const;
    QString buttonLabel() const;

    QString title() const override;

    static const PbxFormFields::ItemMap& statuses();

protected:
    void fill() override;
    FormProblem problemText() const override;
    Write saveWrite() const override;
    Write deleteWrite() const override;
    QString addLabel() const override { return QStringLiteral("Create Conference Bridge"); }

private:
    PbxEdited<PbxConference> m_existing{this};
    QString m_name = QStringLiteral("Executive Conference Bridge");
    QString m_roomNumber = QStringLiteral("3010");
    QString m_memberPin;
    QString m_moderatorPin;
    QString m_maxMembers = QStringLiteral("25");
    bool m_recordAudio = true;
    QString m_status = QStringLiteral("active");
};

} // namespace quorvex
