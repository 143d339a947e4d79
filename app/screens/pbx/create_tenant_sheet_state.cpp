/*
 * Backs the form that adds a tenant company. problemText() checks the company name, the domain and
 * the resulting subdomain first, then hands the wallet and the two limits to problemFor().
 * saveWrite() derives the subdomain through the same subdomainFor() call, so the value checked is
 * the value sent, and returns a callable that creates the tenant.
 */
#include "screens/pbx/create_tenant_sheet_state.h"

#include "controller/admin_area.h"
#include "screens/pbx/quick_sheet_numbers.h"

#include <QRegularExpression>

namespace quorvex {

CreateTenantSheetState::CreateTenantSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

QString CreateTenantSheetState::subdomainFor(const QString& companyName, const QString& typed)
{
    const QString trimmed = typed.trimmed();
    // A typed subdomain is only trimmed: "My-Co" goes out as "My-Co", without the lower-casing and
    // filtering applied to the company name.
    if (!trimmed.isEmpty())
        return trimmed;
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // Lower-casing must come before the removal, or capitals would be dropped instead of
    // converted. "Acme Corp. 24" becomes "acme corp. 24" and then "acmecorp24"; a name with no a
    // to z or 0 to 9 left becomes empty, and problemText() then asks for a subdomain.
    return companyName.trimmed().toLower().remove(others);
}

FormProblem CreateTenantSheetState::problemFor(const QString& wallet, const QString& maxExtensions,
                                               const QString& channels)
{
    // Each check looks for a missing result, so 0 is accepted for the wallet and for both limits.
    if (!QuickSheetNumbers::amountOr(wallet, 100))
        return {QStringLiteral("Wallet ($) must be an amount of 0 or more."), QStringLiteral("tenantWallet")};
    if (!QuickSheetNumbers::wholeOr(maxExtensions, 50))
        return {QStringLiteral("Max Ext must be a whole number of 0 or more."), QStringLiteral("tenantMaxExtensions")};
    if (!QuickSheetNumbers::wholeOr(channels, 10))
        return {QStringLiteral("Channels must be a whole number of 0 or more."), QStringLiteral("tenantChannels")};
    return {};
}

FormProblem CreateTenantSheetState::problemText() const
{
    if (m_companyName.trimmed().isEmpty())
        return {QStringLiteral("Enter the company name."), QStringLiteral("tenantCompanyName")};
    if (m_domain.trimmed().isEmpty())
        return {QStringLiteral("Enter the SIP domain."), QStringLiteral("tenantDomain")};
    // An empty subdomain is made from the name, which may leave nothing.
    if (subdomainFor(m_companyName, m_subdomain).isEmpty())
        return {QStringLiteral("Enter a subdomain."), QStringLiteral("tenantSubdomain")};
    return problemFor(m_wallet, m_maxExtensions, m_channels);
}

PbxFormState::Write CreateTenantSheetState::saveWrite() const
{
    TenantDraft draft;
    draft.companyName = m_companyName.trimmed();
    draft.domain = m_domain.trimmed();
    draft.subdomain = subdomainFor(m_companyName, m_subdomain);
    if (draft.companyName.isEmpty() || draft.domain.isEmpty() || draft.subdomain.isEmpty())
        return {};
    draft.billingType = m_billingType;
    // Refused values were stopped by the problem rule before.
    draft.walletBalance = QuickSheetNumbers::amountOr(m_wallet, 100).value_or(100);
    // The fallbacks here repeat the defaults given to problemFor(); change them together with the
    // field's starting text.
    draft.maxExtensions = QuickSheetNumbers::wholeOr(m_maxExtensions, 50).value_or(50);
    draft.maxChannels = QuickSheetNumbers::wholeOr(m_channels, 10).value_or(10);
    return [area = admin(), draft] { return area->createTenant(draft); };
}

} // namespace quorvex
