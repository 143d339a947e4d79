/*
 * Keeps the opening-hours form as plain text values and one flag, with setters that go through
 * setField of the base. The fields start out filled with a usable example, so the sheet can be
 * sent as it opens. A destination is held as two separate fields, a type and a target, and neither
 * setter touches the other. Problem check and save both read the members directly, so they work on
 * the values of the moment they are called.
 */
#pragma once

// The opening-hours sheet's state (UI thread): a named weekly schedule in a time zone,
// where calls go while open and while closed, and the holiday override, as typed. It sends
// `createTimeCondition` once the rule has a name.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include <QVariantList>

namespace quorvex {

// Handles new rules only: it holds no stored record and overrides no delete, and its save is a
// create.
class TimeConditionFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString timezone READ timezone WRITE setTimezone NOTIFY changed)
    Q_PROPERTY(QString schedule READ schedule WRITE setSchedule NOTIFY changed)
    Q_PROPERTY(QString openType READ openType WRITE setOpenType NOTIFY changed)
    Q_PROPERTY(QString openTarget READ openTarget WRITE setOpenTarget NOTIFY changed)
    Q_PROPERTY(QString closedType READ closedType WRITE setClosedType NOTIFY changed)
    Q_PROPERTY(QString closedTarget READ closedTarget WRITE setClosedTarget NOTIFY changed)
    Q_PROPERTY(bool holidayMode READ holidayMode WRITE setHolidayMode NOTIFY changed)
    Q_PROPERTY(QVariantList openItems READ openItems CONSTANT)
    Q_PROPERTY(QVariantList closedItems READ closedItems CONSTANT)

public:
    explicit TimeConditionFormSheetState(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString timezone() const { return m_timezone; }
    void setTimezone(const QString& text) { setField(m_timezone, text); }
    QString schedule() const { return m_schedule; }
    void setSchedule(const QString& text) { setField(m_schedule, text); }
    // Another kind of destination keeps the target typed.
    QString openType() const { return m_openType; }
    void setOpenType(const QString& value) { setField(m_openType, value); }
    QString openTarget() const { return m_openTarget; }
    void setOpenTarget(const QString& text) { setField(m_openTarget, text); }
    QString closedType() const { return m_closedType; }
    // The target is left alone here too: going from ivr to voicemail keeps "After-Hours IVR" until
    // another is entered.
    void setClosedType(const QString& value) { setField(m_closedType, value); }
    QString closedTarget() const { return m_closedTarget; }
    void setClosedTarget(const QString& text) { setField(m_closedTarget, text); }
    bool holidayMode() const { return m_holidayMode; }
    void setHolidayMode(bool on) { setField(m_holidayMode, on); }
    QVariantList openItems() const;
    QVariantList closedItems() const;

    // Fixed text, as there is no stored rule whose name could be shown.
    QString title() const override { return QStringLiteral("+ Add Time Condition"); }

    // Where calls may go while open, and while closed, in order (value, label).
    static const PbxFormFields::ItemMap& openTypes();
    // Voicemail is offered only here, while queue and ring group are offered only in openTypes().
    static const PbxFormFields::ItemMap& closedTypes();

protected:
    // Nothing to load for a rule that is always new, so the member defaults below stand as the
    // starting values.
    void fill() override {}
    FormProblem problemText() const override;
    Write saveWrite() const override;
    QString addLabel() const override { return QStringLiteral("Create Time Condition"); }

private:
    // Not empty, so problemText finds no problem before the user has typed.
    QString m_name = QStringLiteral("Office Business Hours");
    QString m_timezone = QStringLiteral("Europe/London");
    // Free text as far as this class goes: it is trimmed and sent, and its days and times are not
    // checked here.
    QString m_schedule = QStringLiteral("Mon-Fri 09:00-18:00");
    // Holds the value of a list entry, not its label, since this is what goes into the draft.
    QString m_openType = QStringLiteral("queue");
    QString m_openTarget = QStringLiteral("700");
    QString m_closedType = QStringLiteral("ivr");
    QString m_closedTarget = QStringLiteral("After-Hours IVR");
    // Copied to the draft unchanged; a new rule starts without the holiday override.
    bool m_holidayMode = false;
};

} // namespace quorvex
