/*
 * Checks a typed SIP trunk, turns it into a draft for the administration area and guards the
 * display of its password. problemText() gives the message for the first field that is wrong, and
 * saveWrite() builds the write from the same trimmed name and host. Both read the port through the
 * same helper with 5060 as its default, so they agree on a text that is no number.
 */
#include "screens/pbx/carrier_trunk_form_sheet_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "screens/pbx/quick_sheet_numbers.h"

namespace quorvex {

CarrierTrunkFormSheetState::CarrierTrunkFormSheetState(QObject* parent)
    : PbxFormState(parent)
{
}

const PbxFormFields::ItemMap& CarrierTrunkFormSheetState::transports()
{
    static const PbxFormFields::ItemMap items{
        {QStringLiteral("udp"), QStringLiteral("UDP")},
        {QStringLiteral("tcp"), QStringLiteral("TCP")},
        {QStringLiteral("tls"), QStringLiteral("TLS")},
    };
    return items;
}

QVariantList CarrierTrunkFormSheetState::transportItems() const
{
    return PbxFormFields::_items(transports(), QString());
}

void CarrierTrunkFormSheetState::fill()
{
    // The default carrier's host is a setting of the application.
    m_host = PbxCarrierTrunk::defaultCarrierHost();
}

FormProblem CarrierTrunkFormSheetState::problemText() const
{
    if (m_carrierName.trimmed().isEmpty())
        return {QStringLiteral("Enter the carrier's name."), QStringLiteral("trunkName")};
    if (m_host.trimmed().isEmpty())
        return {QStringLiteral("Enter the carrier's host."), QStringLiteral("trunkHost")};
    // A text that is no number is the SIP default; a number is a port.
    const std::optional<int> port = QuickSheetNumbers::wholeOr(m_port, 5060);
    // "5061" passes, "70000" and "0" are refused, and "abc" passes as 5060.
    if (!port || *port < 1 || *port > 65535)
        return {QStringLiteral("The port must be from 1 to 65535."), QStringLiteral("trunkPort")};
    return {};
}

PbxFormState::Write CarrierTrunkFormSheetState::saveWrite() const
{
    PbxCarrierTrunkDraft draft;
    draft.carrierName = m_carrierName.trimmed();
    draft.host = m_host.trimmed();
    // An empty Write means there is nothing to send. Only the name and host are tested here; the
    // port's range is tested in problemText().
    if (draft.carrierName.isEmpty() || draft.host.isEmpty())
        return {};
    // A port that is no whole number is the SIP default.
    draft.port = QuickSheetNumbers::wholeOr(m_port, 5060).value_or(5060);
    draft.transport = m_transport;
    draft.username = m_username.trimmed();
    // Blanks around the password are dropped like those of the other texts, so a password that
    // begins or ends with a blank is sent without it.
    draft.password = m_password.trimmed();
    draft.prefix = m_prefix.trimmed();
    draft.fromDomain = m_fromDomain.trimmed();
    draft.registerRequired = m_registerRequired;
    draft.srtpEnabled = m_srtpEnabled;
    // The draft is captured by value, so the write keeps the fields as they were when it was
    // built.
    return [area = admin(), draft] { return area->createCarrierTrunk(draft); };
}

void CarrierTrunkFormSheetState::togglePasswordShown()
{
    // Hiding needs no check, so it happens before a reason is even built.
    if (m_passwordShown) {
        setField(m_passwordShown, false);
        return;
    }
    const QString reason = QStringLiteral("Authenticate to view the password of SIP trunk ") + m_carrierName.trimmed();
    // A failed check changes nothing and the password stays hidden.
    m_check.run([reason](QuorvexController& c) { return c.verifySensitiveAction(reason); },
                [this](bool passed) {
                    if (passed)
                        m_passwordShown = true;
                });
}

} // namespace quorvex
