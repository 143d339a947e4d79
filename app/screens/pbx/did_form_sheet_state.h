#pragma once

// The phone number sheet's state (UI thread): a new number with its country code and
// monthly price, or the edited one's on switch; where its calls go; the super
// administrator's price per incoming minute; the rules of its footer and the create, update
// and delete it sends through the controller. An unchanged route is not sent again.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include "models/pbx_models.h"

#include <QVariant>
#include <QVariantList>

#include <optional>

namespace quorvex {

class DidFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phoneNumber READ phoneNumber WRITE setPhoneNumber NOTIFY changed)
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY changed)
    Q_PROPERTY(QString monthlyText READ monthlyText WRITE setMonthlyText NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText WRITE setRateText NOTIFY changed)
    // "Send the call to": picking the starting kind again brings its target back.
    Q_PROPERTY(QString routingType READ routingType WRITE setRoutingType NOTIFY changed)
    Q_PROPERTY(QVariantList routingItems READ routingItems NOTIFY changed)
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY changed)
    // The kind's target is picked from a list ...
    Q_PROPERTY(bool picksTarget READ picksTarget NOTIFY changed)
    // ... or typed (an AI agent's number).
    Q_PROPERTY(bool typesAgent READ typesAgent NOTIFY changed)
    Q_PROPERTY(bool numberOn READ numberOn WRITE setNumberOn NOTIFY changed)
    // The super administrator prices incoming minutes.
    Q_PROPERTY(bool showsBilling READ showsBilling NOTIFY changed)

public:
    explicit DidFormSheetState(QObject* parent = nullptr);

    // What the rules read of the form.
    struct Fields {
        QString phoneNumber;
        QString routingType;
        QString target;
        QString rateText;
    };

    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& text) { setField(m_phoneNumber, text); }
    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& text) { setField(m_countryCode, text); }
    QString monthlyText() const { return m_monthlyText; }
    void setMonthlyText(const QString& text) { setField(m_monthlyText, text); }
    QString rateText() const { return m_rateText; }
    void setRateText(const QString& text) { setField(m_rateText, text); }
    QString routingType() const { return m_routingType; }
    void setRoutingType(const QString& type);
    QVariantList routingItems() const { return PbxFormFields::_items(routingTypes(), m_routingType); }
    QString target() const { return m_target; }
    void setTarget(const QString& text) { setField(m_target, text); }
    bool picksTarget() const { return isPickedType(m_routingType); }
    bool typesAgent() const { return m_routingType == DestinationType::AiAgent; }
    bool numberOn() const { return m_numberOn; }
    void setNumberOn(bool on) { setField(m_numberOn, on); }
    bool showsBilling() const;

    QString title() const override;
    QString subtitle() const override;

    // Where calls may go (value, label), in order.
    static const PbxFormFields::ItemMap& routingTypes();
    // A kind whose target is picked from the company's records, and is needed.
    static bool isPickedType(const QString& type);
    // The route differs from the one the sheet opened with.
    bool routeChanged() const;
    // Why the form cannot be sent, as the footer says it; empty when it can.
    static QString problemFor(bool creating, const Fields& fields, bool routeChanged);
    // The price per incoming minute to send: none when the text is empty, but 0 when the
    // edited number had a price (the empty field clears it).
    static std::optional<double> ratePerMinute(const QString& text, double stored, bool editing);

protected:
    void fill() override;
    FormProblem problemText() const override;
    Write saveWrite() const override;
    Write deleteWrite() const override;
    QString editedTenant() const override;
    void tenantChosen() override;
    QString addLabel() const override { return QStringLiteral("Add number"); }

private:
    PbxEdited<PbxDid> m_existing{this};
    QString m_phoneNumber;
    QString m_countryCode = QStringLiteral("+1");
    QString m_monthlyText = QStringLiteral("5.00");
    QString m_rateText;
    QString m_startingType = QString(DestinationType::Extension);
    QString m_startingTarget;
    QString m_routingType = QString(DestinationType::Extension);
    QString m_target;
    bool m_numberOn = true;
};

} // namespace quorvex
