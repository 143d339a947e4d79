#pragma once

// The company sheet's state (UI thread): a new tenant company with its SIP domain, billing
// type, opening wallet and limits, as typed; it sends `createTenant` once the name, the
// domain and the subdomain are there.

#include "screens/pbx/pbx_form_state.h"

namespace quorvex {

class CreateTenantSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString companyName READ companyName WRITE setCompanyName NOTIFY changed)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY changed)
    Q_PROPERTY(QString subdomain READ subdomain WRITE setSubdomain NOTIFY changed)
    // "prepaid" or "postpaid".
    Q_PROPERTY(QString billingType READ billingType WRITE setBillingType NOTIFY changed)
    Q_PROPERTY(QString wallet READ wallet WRITE setWallet NOTIFY changed)
    Q_PROPERTY(QString maxExtensions READ maxExtensions WRITE setMaxExtensions NOTIFY changed)
    Q_PROPERTY(QString channels READ channels WRITE setChannels NOTIFY changed)

public:
    explicit CreateTenantSheetState(QObject* parent = nullptr);

    QString companyName() const { return m_companyName; }
    void setCompanyName(const QString& text) { setField(m_companyName, text); }
    QString domain() const { return m_domain; }
    void setDomain(const QString& text) { setField(m_domain, text); }
    QString subdomain() const { return m_subdomain; }
    void setSubdomain(const QString& text) { setField(m_subdomain, text); }
    QString billingType() const { return m_billingType; }
    void setBillingType(const QString& value) { setField(m_billingType, value); }
    QString wallet() const { return m_wallet; }
    void setWallet(const QString& text) { setField(m_wallet, text); }
    QString maxExtensions() const { return m_maxExtensions; }
    void setMaxExtensions(const QString& text) { setField(m_maxExtensions, text); }
    QString channels() const { return m_channels; }
    void setChannels(const QString& text) { setField(m_channels, text); }

    QString title() const override { return QStringLiteral("+ Add Company / Tenant"); }

    // The subdomain sent: the typed one trimmed, or else the company name in lower case
    // without every character other than a to z and 0 to 9.
    static QString subdomainFor(const QString& companyName, const QString& typed);
    // The field whose number is refused, as its message; empty when none is.
    static FormProblem problemFor(const QString& wallet, const QString& maxExtensions, const QString& channels);

protected:
    void fill() override {}
    FormProblem problemText() const override;
    Write saveWrite() const override;
    QString addLabel() const override { return QStringLiteral("Create Company"); }

private:
    QString m_companyName;
    QString m_domain;
    QString m_subdomain;
    QString m_billingType = QStringLiteral("prepaid");
    QString m_wallet = QStringLiteral("100.00");
    QString m_maxExtensions = QStringLiteral("50");
    QString m_channels = QStringLiteral("10");
};

} // namespace quorvex
