#include "screens/pbx/pbx_form_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "screens/pbx/pbx_form_fields.h"

namespace quorvex {

PbxFormState::PbxFormState(QObject* parent)
    : ScreenState(parent)
{
}

QVariant PbxFormState::existing() const { return m_edited ? m_edited->value() : QVariant(); }

void PbxFormState::setExisting(const QVariant& value)
{
    if (m_started || !m_edited || !value.isValid() || !m_edited->take(value))
        return;
    Q_EMIT changed();
}

bool PbxFormState::isEditing() const { return m_edited && m_edited->held(); }

void PbxFormState::controllerReplaced()
{
    for (const QMetaObject::Connection& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    QuorvexController* c = controller();
    if (!c)
        return;
    // The lists the destinations, numbers and companies come from, and the user's role.
    m_listeners.append(connect(c->admin(), &AdminArea::changed, this, &PbxFormState::onListsChanged));
    m_listeners.append(connect(c->billing(), &BillingArea::tenantsChanged, this, &PbxFormState::onListsChanged));
    m_listeners.append(connect(c, &QuorvexController::sessionChanged, this, &PbxFormState::onListsChanged));
    m_tenants.setRecords(c->billing()->tenants());
}

void PbxFormState::onListsChanged()
{
    if (const BillingArea* area = billing())
        m_tenants.setRecords(area->tenants());
    ++m_revision;
    Q_EMIT changed();
}

void PbxFormState::start()
{
    if (m_started)
        return;
    m_started = true;
    if (const QuorvexController* c = controller())
        m_tenant = PbxFormFields::_defaultTenantId(*c);
    fill();
    Q_EMIT changed();
}

void PbxFormState::chooseTenant(const QString& tenantId)
{
    // A tap on the chip already chosen resets what goes with the company too.
    m_tenant = tenantId;
    tenantChosen();
    Q_EMIT changed();
}

bool PbxFormState::showsTenantChips() const
{
    return !isEditing() && controller() && controller()->isSuperAdminUser();
}

QString PbxFormState::scope() const
{
    const QuorvexController* c = controller();
    if (!c || !c->isSuperAdminUser())
        return {};
    return isEditing() ? editedTenant() : m_tenant;
}

QVariantList PbxFormState::people(int) const
{
    const AdminArea* area = admin();
    return area ? PbxFormFields::peopleInScope(*area, scope()) : QVariantList();
}

QVariantList PbxFormState::targetChoices(const QString& type, int) const
{
    const AdminArea* area = admin();
    return area ? PbxFormFields::choiceList(PbxFormFields::destinationChoices(*area, type, scope())) : QVariantList();
}

QString PbxFormState::submitLabel() const
{
    if (saving())
        return QStringLiteral("Saving…");
    return isEditing() ? QStringLiteral("Save changes") : addLabel();
}

void PbxFormState::save()
{
    if (saving())
        return;
    const FormProblem problem = problemText();
    if (!problem.isEmpty()) {
        m_problem = problem.text;
        m_problemField = problem.field;
        Q_EMIT changed();
        if (!problem.field.isEmpty())
            Q_EMIT refusedAt(problem.field);
        return;
    }
    // No write: nothing to send although no rule refused; the button takes away a problem
    // that no longer holds.
    Write write = saveWrite();
    if (!write) {
        if (!m_problem.isEmpty()) {
            m_problem.clear();
            m_problemField.clear();
            Q_EMIT changed();
        }
        return;
    }
    _send(std::move(write));
}

void PbxFormState::deleteConfirmed()
{
    if (saving() || !isEditing())
        return;
    if (Write write = deleteWrite())
        _send(std::move(write));
}

void PbxFormState::_send(Write write)
{
    m_problem.clear();
    m_problemField.clear();
    m_write.run(std::move(write), [this, area = QPointer<AdminArea>(admin())](const QString& message) {
        // Empty: the session ended meanwhile, and the workspace goes with it.
        if (message.isEmpty())
            return;
        // A failure is the text the area also keeps as its one-shot write failure, taken in
        // the same turn as the answer: the sheet stays, with what was typed and the text.
        if (area && area->takeWriteFailure() == message) {
            m_problem = message;
            return;
        }
        Q_EMIT finished(message);
    });
}

} // namespace quorvex
