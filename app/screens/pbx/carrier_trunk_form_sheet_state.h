/*
 * Holds a new SIP trunk as the user types it, field by field, for the form base class to check and
 * send. The texts stay raw here, blanks included; trimming and reading the port as a number happen
 * when the form is checked or the write is built.
 */
#pragma once

// The SIP trunk sheet's state (UI thread): a carrier trunk of the platform as typed, with
// its credentials; the password shows in the clear only after the local check of sensitive
// actions. It sends `createCarrierTrunk` once the gateway name and the host are there.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include <QVariantList>

namespace quorvex {

// The overrides supply what differs from other forms: the starting host, the first problem, the
// write and the labels. The defaults of the members below are what a new sheet shows before
// typing.
class CarrierTrunkFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString carrierName READ carrierName WRITE setCarrierName NOTIFY changed)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY changed)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY changed)
    // "udp", "tcp" or "tls".
    Q_PROPERTY(QString transport READ transport WRITE setTransport NOTIFY changed)
    Q_PROPERTY(QVariantList transportItems READ transportItems CONSTANT)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString fromDomain READ fromDomain WRITE setFromDomain NOTIFY changed)
    Q_PROPERTY(bool registerRequired READ registerRequired WRITE setRegisterRequired NOTIFY changed)
    Q_PROPERTY(bool srtpEnabled READ srtpEnabled WRITE setSrtpEnabled NOTIFY changed)
    Q_PROPERTY(bool passwordShown READ passwordShown NOTIFY changed)
    // The local check runs before the password shows.
    Q_PROPERTY(bool checking READ checking NOTIFY changed)

public:
    explicit CarrierTrunkFormSheetState(QObject* parent = nullptr);

    QString carrierName() const { return m_carrierName; }
    void setCarrierName(const QString& text) { setField(m_carrierName, text); }
    QString host() const { return m_host; }
    void setHost(const QString& text) { setField(m_host, text); }
    QString port() const { return m_port; }
    // Kept as text so that a half-typed or empty port can stand in the field; the range from 1 to
    // 65535 is judged in problemText().
    void setPort(const QString& text) { setField(m_port, text); }
    QString transport() const { return m_transport; }
    // Takes the value, such as "tls", and not the label "TLS". The value goes into the draft
    // unchanged, so it should be one of the keys of transports().
    void setTransport(const QString& value) { setField(m_transport, value); }
    QVariantList transportItems() const;
    QString prefix() const { return m_prefix; }
    void setPrefix(const QString& text) { setField(m_prefix, text); }
    QString username() const { return m_username; }
    void setUsername(const QString& text) { setField(m_username, text); }
    QString password() const { return m_password; }
    void setPassword(const QString& text) { setField(m_password, text); }
    QString fromDomain() const { return m_fromDomain; }
    void setFromDomain(const QString& text) { setField(m_fromDomain, text); }
    bool registerRequired() const { return m_registerRequired; }
    void setRegisterRequired(bool on) { setField(m_registerRequired, on); }
    bool srtpEnabled() const { return m_srtpEnabled; }
    void setSrtpEnabled(bool on) { setField(m_srtpEnabled, on); }
    // Tells the view whether to show the text in the clear; password() returns the text without
    // consulting it.
    bool passwordShown() const { return m_passwordShown; }
    // True while the local check runs. passwordShown() is still false then and turns true only if
    // the check passes.
    bool checking() const { return m_check.busy(); }

    QString title() const override { return QStringLiteral("+ Add SIP Carrier Trunk"); }

    // Shows the password after the local check; hides it at once.
    Q_INVOKABLE void togglePasswordShown();

    // The transports offered, as pairs of value and label; the reference stays valid for the life
    // of the program.
    static const PbxFormFields::ItemMap& transports();

protected:
    // Replaces m_host, which is empty until then, with the default carrier's host.
    void fill() override;
    FormProblem problemText() const override;
    Write saveWrite() const override;
    QString addLabel() const override { return QStringLiteral("Save & Sync SIP Trunk"); }

private:
    // Prefilled, so the name check passes unless the user clears the field.
    QString m_carrierName = QStringLiteral("telnyx_london");
    QString m_host;
    QString m_port = QStringLiteral("5060");
    // Has to match a key of transports() for the starting choice to be one of those offered.
    QString m_transport = QStringLiteral("udp");
    QString m_prefix;
    QString m_username;
    QString m_password;
    QString m_fromDomain;
    bool m_registerRequired = false;
    bool m_srtpEnabled = false;
    // Starts false, so each new sheet opens with the password hidden.
    bool m_passwordShown = false;
    ScreenAction m_check{this};
};

} // namespace quorvex
