/*
 * Checks a number or prefix to block and builds the call that creates the entry. Both
 * problemText() and saveWrite() judge the trimmed text, so a field of blanks counts as empty in
 * both.
 */
#include "screens/pbx/blacklist_form_sheet_state.h"

#include "controller/admin_area.h"

namespace quorvex {

BlacklistFormSheetState::BlacklistFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& BlacklistFormSheetState::directions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The first text of each pair is the value m_direction holds, the second its label.
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("both"), QStringLiteral("Both Inbound & Outbound")},
        {QStringLiteral("inbound"), QStringLiteral("Inbound Only")},
        {QStringLiteral("outbound"), QStringLiteral("Outbound Only")},
    };
    return items;
}

QVariantList BlacklistFormSheetState::directionItems() const
{
    return PbxFormFields::_items(directions(), QString());
}

FormProblem BlacklistFormSheetState::problemText() const
{
    if (m_numberOrPrefix.trimmed().isEmpty())
        return {QStringLiteral("Enter a number or prefix."), QStringLiteral("blacklistNumber")};
    return {};
}

PbxFormState::Write BlacklistFormSheetState::saveWrite() const
{
    const QString number = m_numberOrPrefix.trimmed();
    if (number.isEmpty())
        return {};
    // Captures copies of the texts, so later typing does not alter a write already built.
    return [area = admin(), tenant = tenant(), number, reason = m_reason.trimmed(), direction = m_direction] {
        return area->createBlacklistEntry(tenant, number, reason, direction);
    };
}

} // namespace quorvex
