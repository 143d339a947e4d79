/*
 * Backs the form that adds an outbound dial route; it has neither an edit nor a delete path.
 * fill() preselects a primary trunk, the setters keep the other fields as typed text, and
 * problemFor() checks the two required texts and the two numbers. saveWrite() then trims and
 * converts everything into a draft, wrapped in a callable that creates the route when it is run.
 */
#include "screens/pbx/create_outbound_route_sheet_state.h"

#include "controller/admin_area.h"
#include "screens/pbx/quick_sheet_numbers.h"

namespace quorvex {

CreateOutboundRouteSheetState::CreateOutboundRouteSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

void CreateOutboundRouteSheetState::fill()
{
    // Without an admin area or any carrier trunk the primary trunk is left as it was. The backup
    // trunk is not preselected.
    if (const AdminArea* area = admin(); area && !area->carrierTrunks().isEmpty())
        m_primaryTrunk = area->carrierTrunks().first().carrierName;
}

FormProblem CreateOutboundRouteSheetState::problemFor(const QString& name, const QString& dialPrefix,
                                                      const QString& stripDigits, const QString& priority)
{
    // In the order the fields stand.
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Enter a route name."), QStringLiteral("routeName")};
    // The prefix is required although its label carries no "*".
    if (dialPrefix.trimmed().isEmpty())
        return {QStringLiteral("Enter a dial prefix."), QStringLiteral("routePrefix")};
    if (!QuickSheetNumbers::wholeOr(priority, 1))
        return {QStringLiteral("Priority must be a whole number of 0 or more."), QStringLiteral("routePriority")};
    if (!QuickSheetNumbers::wholeOr(stripDigits, 0))
        return {QStringLiteral("Strip Digits must be a whole number of 0 or more."), QStringLiteral("routeStripDigits")};
    return {};
}

PbxFormState::Write CreateOutboundRouteSheetState::saveWrite() const
{
    PbxOutboundRouteDraft draft;
    draft.name = m_name.trimmed();
    draft.dialPrefix = m_dialPrefix.trimmed();
    // Holds the required texts to the same trimmed test as problemFor(), so a name of spaces
    // yields an empty write.
    if (draft.name.isEmpty() || draft.dialPrefix.isEmpty())
        return {};
    draft.tenantId = tenant();
    draft.outboundCid = m_outboundCid.trimmed();
    draft.primaryTrunk = m_primaryTrunk.trimmed();
    draft.backupTrunk = m_backupTrunk.trimmed();
    // The fallback applies only to text that gives no number, which problemFor() refuses; it
    // matches the field's starting value.
    draft.stripDigits = QuickSheetNumbers::wholeOr(m_stripDigits, 0).value_or(0);
    draft.prepend = m_prepend.trimmed();
    draft.priority = QuickSheetNumbers::wholeOr(m_priority, 1).value_or(1);
    draft.pinProtected = m_pinRequired;
    return [area = admin(), draft] { return area->createOutboundRoute(draft); };
}

} // namespace quorvex
