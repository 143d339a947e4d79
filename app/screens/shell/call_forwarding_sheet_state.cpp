/*
 * Edits the five call features on a local copy and sends them in a single controller call.
 * controllerReplaced() fills the copy and remembers the three targets as they arrived. The setters
 * change the copy, and the error texts and canSave() are worked out afresh from it on each read.
 * save() turns the copy into one request, then either asks for the sheet to close or sets the
 * error text.
 */
#include "screens/shell/call_forwarding_sheet_state.h"

#include "controller/api_service.h"

#include <QRegularExpression>

namespace quorvex {

CallForwardingSheetState::CallForwardingSheetState(QObject* parent)
    : ScreenState(parent)
{
}

// Without a controller the fields keep their last values, but the save action is still dropped and
// the error cleared.
void CallForwardingSheetState::controllerReplaced()
{
    // Each opening starts again from the controller's values.
    if (const QuorvexController* c = controller()) {
        m_dnd = c->dndEnabled();
        m_callWaiting = c->callWaiting();
        m_forwardTo = c->forwardTo();
        m_forwardBusy = c->forwardBusy();
        m_forwardNoAnswer = c->forwardNoAnswer();
        // Baselines for fieldError() and targetToSend(), which tell an edited target from an
        // untouched one by exact comparison, so they must be taken together with the editable
        // copies.
        m_storedForwardTo = m_forwardTo;
        m_storedForwardBusy = m_forwardBusy;
        m_storedForwardNoAnswer = m_forwardNoAnswer;
    }
    m_save.drop();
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

// The field is one of this object's own members, passed by reference. Equal text returns early, so
// a bound input writing back its value causes no further notification.
void CallForwardingSheetState::setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void CallForwardingSheetState::setForwardTo(const QString& text) { setText(m_forwardTo, text); }
void CallForwardingSheetState::setForwardBusy(const QString& text) { setText(m_forwardBusy, text); }
void CallForwardingSheetState::setForwardNoAnswer(const QString& text) { setText(m_forwardNoAnswer, text); }

bool CallForwardingSheetState::canSave() const
{
    return !saving() && forwardToError().isEmpty() && forwardBusyError().isEmpty() && forwardNoAnswerError().isEmpty();
}

QString CallForwardingSheetState::saveLabel() const
{
    return saving() ? QStringLiteral("Saving…") : QStringLiteral("Save");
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
    // An optional plus, then 2 to 20 digits, stars or hashes: "*72" passes, while "7" and
    // "voicemail" fail.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9*#]{2,20}$"));
    if (text.trimmed().isEmpty())
        return {};
    if (pattern.match(normalizedTarget(text)).hasMatch())
        return {};
    return QStringLiteral("Use an extension or a number like +441234567890");
}

QString CallForwardingSheetState::fieldError(const QString& text, const QString& stored)
{
    if (text == stored)
        return {};
    return validate(text);
}

// A cleared field differs from a non-empty stored value, so it is sent as an empty string.
QString CallForwardingSheetState::targetToSend(const QString& text, const QString& stored)
{
    if (text == stored)
        return stored;
    return normalizedTarget(text);
}

void CallForwardingSheetState::save()
{
    if (!canSave())
        return;
    // All five at once; the targets typed here as the checks read them, without the spaces
    // typed between digit groups, and those left alone as the service stored them.
    const bool dnd = m_dnd;
    // The lambda captures this request and the do-not-disturb flag by value, so edits made while
    // the save runs do not alter what is sent.
    QuorvexController::OwnFeatureChange change;
    change.callWaiting = m_callWaiting;
    change.forwardTo = targetToSend(m_forwardTo, m_storedForwardTo);
    change.forwardBusy = targetToSend(m_forwardBusy, m_storedForwardBusy);
    change.forwardNoAnswer = targetToSend(m_forwardNoAnswer, m_storedForwardNoAnswer);
    m_error.clear();
    m_save.run([dnd, change](QuorvexController& c) { return c.updateMyExtensionFeatures(dnd, change); },
               [this](bool saved) {
                   if (saved)
                       Q_EMIT closeRequested();
                   else
                       m_error = QStringLiteral("Not saved. Check your connection and try again.");
               });
}

} // namespace quorvex
