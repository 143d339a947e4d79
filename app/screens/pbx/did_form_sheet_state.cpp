/*
 * Backs the form that adds, edits or deletes a phone number and chooses where its calls go. fill()
 * records the stored route twice, as the starting pair and as the current pair, and routeChanged()
 * compares the two. That comparison decides whether an edit must name a target and whether the
 * route is sent at all. The rules in problemFor() and ratePerMinute() are static and work only on
 * their arguments, while problemText() and saveWrite() feed them the form's fields.
 */
#include "screens/pbx/did_form_sheet_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"

namespace quorvex {

DidFormSheetState::DidFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& DidFormSheetState::routingTypes()
{
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("extension"), QStringLiteral("A person")},
        {QStringLiteral("queue"), QStringLiteral("A call queue")},
        {QStringLiteral("ring_group"), QStringLiteral("A ring group")},
        {QStringLiteral("ivr"), QStringLiteral("A phone menu")},
        {QStringLiteral("time_condition"), QStringLiteral("Opening hours")},
        {QStringLiteral("ai_agent"), QStringLiteral("AI voice agent")},
    };
    return items;
}

// The AI agent is left out, so its target is typed and problemFor() lets it stay empty.
bool DidFormSheetState::isPickedType(const QString& type)
{
    return type == DestinationType::Extension || type == DestinationType::Queue || type == DestinationType::RingGroup
        || type == DestinationType::Ivr || type == DestinationType::TimeCondition;
}

void DidFormSheetState::fill()
{
    if (!m_existing)
        return;
    const PbxDid& did = *m_existing;
    m_phoneNumber = did.phoneNumber;
    m_countryCode = did.countryCode;
    // Text for the form only: saveWrite() sets the monthly rental for a new number, not for an
    // edited one.
    m_monthlyText = QString::number(did.monthlyRental, 'f', 2);
    // A price of 0 or less shows as an empty field, and a price of 0.0125 shows as "0.0125".
    m_rateText = did.inboundRatePerMin > 0 ? QString::number(did.inboundRatePerMin, 'f', 4) : QString();
    m_startingType = did.routingType;
    // A target the app does not know stays as it was stored (and is not sent again).
    if (const AdminArea* area = admin())
        m_startingTarget = PbxFormFields::keptTarget(
            PbxFormFields::destinationChoices(*area, m_startingType, scope()), did.routingTargetLabel);
    else
        m_startingTarget = did.routingTargetLabel;
    // The current route starts equal to the starting one, so routeChanged() is false until the
    // user changes something.
    m_routingType = m_startingType;
    m_target = m_startingTarget;
    m_numberOn = did.status != QLatin1String("inactive");
}

void DidFormSheetState::tenantChosen()
{
    // The other company's destinations are not this one's; the kind stays.
    m_target.clear();
}

QString DidFormSheetState::editedTenant() const
{
    return m_existing ? m_existing->tenantId : QString();
}

void DidFormSheetState::setRoutingType(const QString& type)
{
    if (type == m_routingType)
        return;
    m_routingType = type;
    // Going back to the starting kind restores its target. Opened with a queue "Sales", picking a
    // phone menu empties the target and picking the queue again brings "Sales" back. Kind and
    // target are both set before the single changed(), so a listener does not see the new kind
    // with the old target.
    m_target = type == m_startingType ? m_startingTarget : QString();
    Q_EMIT changed();
}

bool DidFormSheetState::showsBilling() const
{
    // Without a controller the billing field stays hidden.
    const QuorvexController* c = controller();
    return c && c->isSuperAdminUser();
}

QString DidFormSheetState::title() const
{
    return m_existing ? m_existing->phoneNumber : QStringLiteral("New phone number");
}

QString DidFormSheetState::subtitle() const
{
    if (!m_existing)
        return QStringLiteral("A number people can call you on");
    return m_existing->companyName + QStringLiteral(" \u2022 $") + QString::number(m_existing->monthlyRental, 'f', 2)
        + QStringLiteral(" a month");
}

bool DidFormSheetState::routeChanged() const
{
    // Spaces around the target do not count as a change.
    return m_routingType != m_startingType || m_target.trimmed() != m_startingTarget.trimmed();
}

QString DidFormSheetState::problemFor(bool creating, const Fields& fields, bool routeChanged)
{
    if (creating && fields.phoneNumber.trimmed().isEmpty())
        return QStringLiteral("Enter the phone number.");
    // An edited number whose route is untouched passes even with an empty target, so its other
    // fields can still be saved.
    if ((creating || routeChanged) && isPickedType(fields.routingType) && fields.target.trimmed().isEmpty())
        return QStringLiteral("Choose where calls should go.");
    // "NaN" and "Infinity" are no price either.
    if (!fields.rateText.trimmed().isEmpty() && !PbxFormFields::decimalNumber(fields.rateText))
        return QStringLiteral("The price per minute must be a number.");
    return {};
}

std::optional<double> DidFormSheetState::ratePerMinute(const QString& text, double stored, bool editing)
{
    if (text.trimmed().isEmpty()) {
        // Tells "clear the price" from "no price given". Editing a number stored at 0.02 with the
        // field emptied sends 0.0; with a stored price of 0, or for a new number, nothing is sent.
        if (editing && stored > 0)
            return 0.0;
        return std::nullopt;
    }
    return PbxFormFields::decimalNumber(text);
}

FormProblem DidFormSheetState::problemText() const
{
    // The values are matched to Fields by position and all four are strings, so reordering that
    // struct would mix them up without a compile error.
    return problemFor(!m_existing, {m_phoneNumber, m_routingType, m_target, m_rateText}, routeChanged());
}

PbxFormState::Write DidFormSheetState::saveWrite() const
{
    PbxDidDraft draft;
    // A new number passes a stored price of 0.0, so an empty field leaves the price unset.
    draft.inboundRatePerMin = ratePerMinute(m_rateText, m_existing ? m_existing->inboundRatePerMin : 0.0,
                                            isEditing());
    if (m_existing) {
        // An unchanged route is not sent, so what the service stored stays as it is.
        if (routeChanged()) {
            draft.routingTargetLabel = m_target.trimmed();
            draft.routingType = m_routingType;
        }
        draft.status = m_numberOn ? QStringLiteral("active") : QStringLiteral("inactive");
        return [area = admin(), did = *m_existing, draft] { return area->updateDid(did, draft); };
    }
    draft.tenantId = tenant();
    draft.phoneNumber = m_phoneNumber.trimmed();
    draft.countryCode = m_countryCode.trimmed();
    draft.routingType = m_routingType;
    draft.routingTargetLabel = m_target.trimmed();
    // Text that does not read as a number becomes 5.0, the price the form starts with.
    draft.monthlyRental = PbxFormFields::decimalNumber(m_monthlyText).value_or(5.0);
    return [area = admin(), draft] { return area->createDid(draft); };
}

PbxFormState::Write DidFormSheetState::deleteWrite() const
{
    if (!m_existing)
        return {};
    return [area = admin(), id = m_existing->id] { return area->deleteDid(id); };
}

} // namespace quorvex
