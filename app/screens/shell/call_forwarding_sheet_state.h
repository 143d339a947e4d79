#pragma once

// The call-handling sheet's state (UI thread): a private copy of the own extension's five
// call features, taken from the controller when the sheet opens, the fields' checks, and
// the one save that sends all five at once. The controller's values change only through
// that save.

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class CallForwardingSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dndEnabled READ dndEnabled WRITE setDndEnabled NOTIFY changed)
    Q_PROPERTY(bool callWaiting READ callWaiting WRITE setCallWaiting NOTIFY changed)
    Q_PROPERTY(QString forwardTo READ forwardTo WRITE setForwardTo NOTIFY changed)
    Q_PROPERTY(QString forwardBusy READ forwardBusy WRITE setForwardBusy NOTIFY changed)
    Q_PROPERTY(QString forwardNoAnswer READ forwardNoAnswer WRITE setForwardNoAnswer NOTIFY changed)
    // The check of each field's text, shown under it; empty when valid.
    Q_PROPERTY(QString forwardToError READ forwardToError NOTIFY changed)
    Q_PROPERTY(QString forwardBusyError READ forwardBusyError NOTIFY changed)
    Q_PROPERTY(QString forwardNoAnswerError READ forwardNoAnswerError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit CallForwardingSheetState(QObject* parent = nullptr);

    bool dndEnabled() const { return m_dnd; }
    void setDndEnabled(bool on);
    bool callWaiting() const { return m_callWaiting; }
    void setCallWaiting(bool on);
    QString forwardTo() const { return m_forwardTo; }
    void setForwardTo(const QString& text);
    QString forwardBusy() const { return m_forwardBusy; }
    void setForwardBusy(const QString& text);
    QString forwardNoAnswer() const { return m_forwardNoAnswer; }
    void setForwardNoAnswer(const QString& text);
    QString forwardToError() const { return fieldError(m_forwardTo, m_storedForwardTo); }
    QString forwardBusyError() const { return fieldError(m_forwardBusy, m_storedForwardBusy); }
    QString forwardNoAnswerError() const { return fieldError(m_forwardNoAnswer, m_storedForwardNoAnswer); }
    bool saving() const { return m_save.busy(); }
    QString error() const { return m_error; }
    bool canSave() const;
    QString saveLabel() const;
    QString subtitle() const;

    // A forwarding target's check: empty for an empty field or a valid target; else the
    // text to show under the field.
    Q_INVOKABLE static QString validate(const QString& text);
    // The target as checked and sent: trimmed, without spaces ("+44 1234 567890" is
    // "+441234567890").
    static QString normalizedTarget(const QString& text);
    // Only what the user changed is checked: a value the service itself stored (its own
    // "voicemail", say) is no error while it stands as it came.
    static QString fieldError(const QString& text, const QString& stored);
    // What Save sends for a field: the stored value as it came when left alone, else the
    // typed target normalised.
    static QString targetToSend(const QString& text, const QString& stored);

    // Saves the five values at once; nothing while a save runs or a field is invalid.
    Q_INVOKABLE void save();

Q_SIGNALS:
    // The save went through: the sheet closes.
    void closeRequested();

protected:
    void controllerReplaced() override;

private:
    void setText(QString& field, const QString& text);

    bool m_dnd = false;
    bool m_callWaiting = true;
    QString m_forwardTo;
    QString m_forwardBusy;
    QString m_forwardNoAnswer;
    // The values as the controller held them when the sheet opened.
    QString m_storedForwardTo;
    QString m_storedForwardBusy;
    QString m_storedForwardNoAnswer;
    // Shows the failure itself: the shell does not show the controller's text as well.
    ScreenAction m_save{this, {.showsError = true}};
    QString m_error;
};

} // namespace quorvex
