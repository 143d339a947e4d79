#pragma once

// The extension sheet's state (UI thread): a new extension, or the edited one's settings,
// as typed; the sign-in secrets behind the local check of sensitive actions; the rules of
// its footer and the create, update and delete it sends through the controller.

#include "screens/pbx/pbx_form_state.h"

#include "models/pbx_models.h"
#include "screens/pbx/pbx_form_fields.h"

#include <QVariant>
#include <QVariantList>

#include <optional>

namespace quorvex {

class ExtensionFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY changed)
    Q_PROPERTY(QString callerId READ callerId WRITE setCallerId NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
    Q_PROPERTY(QString forwardTo READ forwardTo WRITE setForwardTo NOTIFY changed)
    Q_PROPERTY(QString recordingPolicy READ recordingPolicy WRITE setRecordingPolicy NOTIFY changed)
    Q_PROPERTY(QVariantList recordingItems READ recordingItems NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(bool appAndBrowser READ appAndBrowser WRITE setAppAndBrowser NOTIFY changed)
    Q_PROPERTY(bool dnd READ dnd WRITE setDnd NOTIFY changed)
    Q_PROPERTY(bool passwordShown READ passwordShown NOTIFY changed)
    // The edited extension's password is stored and not yet in the field: it goes there only
    // once the local check passed, so no text item holds it before it is shown.
    Q_PROPERTY(bool passwordKeptBack READ passwordKeptBack NOTIFY changed)
    // A local check runs before the password shows or is copied.
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(QString passwordHelp READ passwordHelp NOTIFY changed)
    Q_PROPERTY(QString pinHelp READ pinHelp NOTIFY changed)
    // "extension 1001", for the delete dialog.
    Q_PROPERTY(QString deleteWhat READ deleteWhat NOTIFY changed)

public:
    explicit ExtensionFormSheetState(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString number() const { return m_number; }
    void setNumber(const QString& text) { setField(m_number, text); }
    QString callerId() const { return m_callerId; }
    void setCallerId(const QString& text) { setField(m_callerId, text); }
    QString password() const { return m_password; }
    void setPassword(const QString& text) { setField(m_password, text); }
    QString pin() const { return m_pin; }
    void setPin(const QString& text) { setField(m_pin, text); }
    QString forwardTo() const { return m_forwardTo; }
    void setForwardTo(const QString& text) { setField(m_forwardTo, text); }
    QString recordingPolicy() const { return m_recordingPolicy; }
    void setRecordingPolicy(const QString& value) { setField(m_recordingPolicy, value); }
    QVariantList recordingItems() const;
    bool active() const { return m_active; }
    void setActive(bool on) { setField(m_active, on); }
    bool appAndBrowser() const { return m_appAndBrowser; }
    void setAppAndBrowser(bool on) { setField(m_appAndBrowser, on); }
    bool dnd() const { return m_dnd; }
    void setDnd(bool on) { setField(m_dnd, on); }
    bool passwordShown() const { return m_passwordShown; }
    bool passwordKeptBack() const;
    bool checking() const { return m_check.busy(); }
    QString passwordHelp() const;
    QString pinHelp() const;
    QString deleteWhat() const;

    QString title() const override;
    QString subtitle() const override;

    // Shows the password after the local check; hides it at once.
    Q_INVOKABLE void togglePasswordShown();
    // Copies the password; while it is hidden, after the local check.
    Q_INVOKABLE void copyPassword();
    // A new strong password in the field, shown: it is nobody's secret yet.
    Q_INVOKABLE void makeNewPassword();

    // Why a form cannot be sent, as the footer says it; empty when it can. `stored` is the
    // edited extension's password, none when creating.
    static FormProblem problemFor(const QString& number, const QString& name, const QString& password,
                                  const std::optional<QString>& stored);
    // A six-digit voicemail PIN from the secure random source.
    static QString _randomPin();
    // The recording policies offered, in order (value, label).
    static const PbxFormFields::ItemMap& recordingPolicies();

Q_SIGNALS:
    // The password went to the clipboard (the copy button shows "Copied").
    void passwordCopied();

protected:
    void fill() override;
    FormProblem problemText() const override;
    Write saveWrite() const override;
    Write deleteWrite() const override;
    QString editedTenant() const override;
    void tenantChosen() override;
    QString addLabel() const override { return QStringLiteral("Add extension"); }

private:
    // Runs `then` once the local check of a sensitive action passed.
    void afterCheck(const QString& reason, std::function<void()> then);
    QString checkReason(const QString& what) const;
    // The stored password of the edited extension; empty when creating or none is stored.
    QString storedPassword() const;

    PbxEdited<PbxExtension> m_existing{this};
    QString m_name;
    QString m_number;
    QString m_callerId;
    QString m_password;
    QString m_pin;
    QString m_forwardTo;
    QString m_recordingPolicy = QStringLiteral("always");
    bool m_active = true;
    bool m_appAndBrowser = true;
    bool m_dnd = false;
    bool m_passwordShown = false;
    ScreenAction m_check{this};
};

} // namespace quorvex
