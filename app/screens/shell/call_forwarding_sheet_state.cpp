#include "screens/shell/call_forwarding_sheet_state.h"

#include "controller/api_service.h"

#include <QRegularExpression>

namespace quorvex {

CallForwardingSheetState::CallForwardingSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void CallForwardingSheetState::controllerReplaced()
{
    // Each opening starts again from the controller's values.
    if (const QuorvexController* c = controller()) {
        m_dnd = c->dndEnabled();
        m_callWaiting = c->callWaiting();
        m_forwardTo = c->forwardTo();
        m_forwardBusy = c->forwardBusy();
        m_forwardNoAnswer = c->forwardNoAnswer();
    }
    m_saving = false;
    m_error.clear();
    Q_EMIT changed();
}

void CallForwardingSheetState::setDndEnabled(bool on)
{
    if (m_dnd == on)
        return;
    m_dnd = on;
    Q_EMIT changed();
}

void CallForwardingSheetState::setCallWaiting(bool on)
{
    if (m_callWaiting == on)
        return;
    m_callWaiting = on;
    Q_EMIT changed();
}

void CallForwardingSheetState::_setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void CallForwardingSheetState::setForwardTo(const QString& text) { _setText(m_forwardTo, text); }
void CallForwardingSheetState::setForwardBusy(const QString& text) { _setText(m_forwardBusy, text); }
void CallForwardingSheetState::setForwardNoAnswer(const QString& text) { _setText(m_forwardNoAnswer, text); }

bool CallForwardingSheetState::canSave() const
{
    return !m_saving && forwardToError().isEmpty() && forwardBusyError().isEmpty() && forwardNoAnswerError().isEmpty();
}

QString CallForwardingSheetState::saveLabel() const
{
    return m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save");
}

QString CallForwardingSheetState::subtitle() const
{
    const QString extension = controller() ? controller()->registeredExtension() : QString();
    if (extension.isEmpty())
        return QStringLiteral("Applies to your extension");
    return QStringLiteral("Extension ") + extension;
}

QString CallForwardingSheetState::normalizedTarget(const QString& text)
{
    QString out = text.trimmed();
    out.remove(QLatin1Char(' '));
    return out;
}

QString CallForwardingSheetState::validate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9*#]{2,20}$"));
    if (text.trimmed().isEmpty())
        return {};
    if (pattern.match(normalizedTarget(text)).hasMatch())
        return {};
    return QStringLiteral("Use an extension or a number like +441234567890");
}

void CallForwardingSheetState::save()
{
    if (!canSave() || !controller())
        return;
    saveAsync();
}

QCoro::Task<void> CallForwardingSheetState::saveAsync()
{
    if (!canSave() || !controller())
        co_return;
    QPointer<CallForwardingSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    // All five at once; the targets as the checks read them, without the spaces typed
    // between digit groups.
    const bool dnd = m_dnd;
    QuorvexController::OwnFeatureChange change;
    change.callWaiting = m_callWaiting;
    change.forwardTo = normalizedTarget(m_forwardTo);
    change.forwardBusy = normalizedTarget(m_forwardBusy);
    change.forwardNoAnswer = normalizedTarget(m_forwardNoAnswer);
    const bool saved = co_await controller->updateMyExtensionFeatures(dnd, change);
    // The sheet went meanwhile: the shell shows the controller's own text, once.
    if (!self || !controller)
        co_return;
    // Shown here, so not by the shell as well.
    controller->takeLastActionError();
    if (saved) {
        m_saving = false;
        Q_EMIT changed();
        Q_EMIT closeRequested();
        co_return;
    }
    m_saving = false;
    m_error = QStringLiteral("Not saved. Check your connection and try again.");
    Q_EMIT changed();
}

} // namespace quorvex
