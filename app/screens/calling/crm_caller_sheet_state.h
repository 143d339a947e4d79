#pragma once

// The CRM caller sheet's state (UI thread), made with one opening of the sheet and gone
// with it: the number and call it was opened for, the four contact fields, the note and
// its disposition, the last look-up's profile, and the save of a note. It does not follow
// the controller: it shows what its own look-ups returned.

#include "models/comms_models.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class CrmCallerSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY changed)
    // The call a note is attached to; empty for none.
    Q_PROPERTY(QString callUuid READ callUuid WRITE setCallUuid NOTIFY changed)
    Q_PROPERTY(QString contactName READ contactName WRITE setContactName NOTIFY changed)
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(QString disposition READ disposition WRITE setDisposition NOTIFY changed)
    Q_PROPERTY(QStringList dispositions READ dispositions CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The message's tone: the save's outcome, never its wording.
    Q_PROPERTY(bool messageGood READ messageGood NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(bool matched READ matched NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString tier READ tier NOTIFY changed)
    // "<n> Total Calls", "<n> Answered", "<n> Missed", "<n> Notes".
    Q_PROPERTY(QStringList counters READ counters NOTIFY changed)
    // The first five notes, in the profile's order.
    Q_PROPERTY(QList<quorvex::CrmCallerNote> shownNotes READ shownNotes NOTIFY changed)

public:
    explicit CrmCallerSheetState(QObject* parent = nullptr);

    QString number() const { return m_number; }
    void setNumber(const QString& number);
    QString callUuid() const { return m_callUuid; }
    void setCallUuid(const QString& id);
    QString contactName() const { return m_contactName; }
    void setContactName(const QString& text);
    QString company() const { return m_company; }
    void setCompany(const QString& text);
    QString email() const { return m_email; }
    void setEmail(const QString& text);
    QString address() const { return m_address; }
    void setAddress(const QString& text);
    QString note() const { return m_note; }
    void setNote(const QString& text);
    QString disposition() const { return m_disposition; }
    void setDisposition(const QString& disposition);
    static QStringList dispositions();
    bool loading() const { return !m_loaded || m_load.busy(); }
    bool saving() const { return m_save.busy() || m_reloadingAfterSave; }
    QString message() const { return m_message; }
    bool messageGood() const { return m_messageGood; }
    bool hasProfile() const { return m_profile.has_value(); }
    bool matched() const { return m_profile && m_profile->matched; }
    QString title() const;
    QString subtitle() const;
    QString tier() const { return m_profile ? m_profile->tier.toUpper() : QString(); }
    QStringList counters() const;
    QList<CrmCallerNote> shownNotes() const;
    const std::optional<CrmCallerProfile>& profile() const { return m_profile; }

    // The look-up; run as the sheet opens and after each save.
    Q_INVOKABLE void load();
    // Files the note; nothing while saving or with the note and all four fields blank.
    Q_INVOKABLE void saveNote();

private:
    void setField(QString& field, const QString& text);

    QString m_number;
    QString m_callUuid;
    QString m_contactName;
    QString m_company;
    QString m_email;
    QString m_address;
    QString m_note;
    QString m_disposition = QStringLiteral("Follow-Up");
    std::optional<CrmCallerProfile> m_profile;
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_save{this};
    bool m_loaded = false;
    // A save went through and the look-up after it runs: still saving.
    bool m_reloadingAfterSave = false;
    QString m_message;
    bool m_messageGood = false;
};

} // namespace quorvex
