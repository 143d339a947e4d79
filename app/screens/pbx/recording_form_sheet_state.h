/*
 * Keeps each input of a new recording as a plain member that the page reads and writes through
 * properties. Setters pass through the base's setField, and the base's hooks for the problem, the
 * write and the button label are overridden here. There is no edited record, so the sheet only
 * creates.
 */
#pragma once

// The recording sheet's state (UI thread): an audio prompt with its category, source, script,
// file path and length, as typed. It sends `createRecording` once the prompt has a name.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include <QVariantList>

namespace quorvex {

class RecordingFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QString script READ script WRITE setScript NOTIFY changed)
    Q_PROPERTY(QString audioPath READ audioPath WRITE setAudioPath NOTIFY changed)
    Q_PROPERTY(QString length READ length WRITE setLength NOTIFY changed)
    Q_PROPERTY(QVariantList categoryItems READ categoryItems CONSTANT)
    Q_PROPERTY(QVariantList sourceItems READ sourceItems CONSTANT)

public:
    explicit RecordingFormSheetState(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString category() const { return m_category; }
    void setCategory(const QString& value) { setField(m_category, value); }
    QString source() const { return m_source; }
    void setSource(const QString& value) { setField(m_source, value); }
    QString script() const { return m_script; }
    void setScript(const QString& text) { setField(m_script, text); }
    QString audioPath() const { return m_audioPath; }
    void setAudioPath(const QString& text) { setField(m_audioPath, text); }
    QString length() const { return m_length; }
    void setLength(const QString& text) { setField(m_length, text); }
    // Constant for the life of the sheet: the choices come from fixed tables, so no change signal
    // is needed.
    QVariantList categoryItems() const;
    QVariantList sourceItems() const;

    QString title() const override { return QStringLiteral("+ Add Audio Recording / TTS Prompt"); }

    // Stored value and shown label for each choice; the starting category and source below must be
    // values found in these tables.
    static const PbxFormFields::ItemMap& categories();
    static const PbxFormFields::ItemMap& sources();

protected:
    // Nothing to load, as the member initialisers below already give the starting form.
    void fill() override {}
    FormProblem problemText() const override;
    Write saveWrite() const override;
    QString addLabel() const override { return QStringLiteral("Save Recording Prompt"); }

private:
    // The sheet opens with a complete example, so it passes its own rules before anything is
    // typed.
    QString m_name = QStringLiteral("Welcome Greeting");
    QString m_category = QStringLiteral("ivr");
    QString m_source = QStringLiteral("tts");
    QString m_script = QStringLiteral("Thank you for calling. Press 1 for Sales or 2 for Customer Support.");
    QString m_audioPath = QStringLiteral("ivr/welcome-custom.wav");
    // Kept as text so that half-typed or wrong input stays visible; it becomes a number only when
    // checked and saved.
    QString m_length = QStringLiteral("15");
};

} // namespace quorvex
