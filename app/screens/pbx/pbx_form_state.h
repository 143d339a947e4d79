#pragma once

// What the state of every administration form sheet stands on (UI thread): create or edit,
// the company a new record goes to with the chips super administrators pick it with, the
// problem text of the footer, the one write a sheet sends at a time and the one finish step
// after it. A sheet's state derives from it and adds its fields, its `problem` rule and the
// write its save and its delete send (docs/ui-rules.md, "Administration forms").
//
// The finish step: when the controller answers a write with success, `finished(message)`
// asks the opener to close the sheet and show the message on the page beneath; when it
// answers with its failure text (the service's error, the operation's sentence or the
// offline sentence, which the administration area also keeps as its one-shot write
// failure), the sheet stays open with what was typed and that text as its problem. An
// answer that lands after the sheet closed is dropped.

#include "models/ops_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace quorvex {

class PbxEditedRecord;

// A rule that failed: the message, and the object name of the field it is about (empty for
// the form as a whole), which the sheet marks with the message and gives the keyboard.
struct FormProblem {
    QString text;
    QString field;

    FormProblem() = default;
    FormProblem(QString message) // NOLINT: a rule's plain message is a problem of the form
        : text(std::move(message))
    {
    }
    FormProblem(QString message, QString at)
        : text(std::move(message))
        , field(std::move(at))
    {
    }
    bool isEmpty() const { return text.isEmpty(); }
};

class PbxFormState : public quorvex::ScreenState, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the administration forms' states.")
    Q_INTERFACES(QQmlParserStatus)
    // The record edited, of the form's type (a `pbxRingGroup` ...); none (undefined)
    // creates one. Given once, at opening; a form that creates only takes none.
    Q_PROPERTY(QVariant existing READ existing WRITE setExisting NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    // The company of a new record; the chips set it.
    Q_PROPERTY(QString tenant READ tenant WRITE chooseTenant NOTIFY changed)
    // Creating, as the super administrator: the company chips are shown.
    Q_PROPERTY(bool showsTenantChips READ showsTenantChips NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* tenants READ tenants CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The footer's red line: the first rule that failed, or the controller's failure text.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    // The object name of the field the problem is about; empty when it is the form's.
    Q_PROPERTY(QString problemField READ problemField NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    // Grows on every change of the controller's lists a form offers, for bindings over
    // invokables that read them.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit PbxFormState(QObject* parent = nullptr);

    QVariant existing() const;
    void setExisting(const QVariant& value);
    bool editing() const { return isEditing(); }
    QString tenant() const { return m_tenant; }
    void chooseTenant(const QString& tenantId);
    bool showsTenantChips() const;
    RecordListModel* tenants() { return &m_tenants; }
    bool saving() const { return m_write.busy(); }
    QString problem() const { return m_problem; }
    QString problemField() const { return m_problemField; }
    virtual QString title() const = 0;
    virtual QString subtitle() const { return {}; }
    QString submitLabel() const;
    int revision() const { return m_revision; }

    // The fields take their first values (from the edited record or the defaults) once the
    // controller and the record are given: at the end of the QML creation, or by a test.
    void classBegin() override {}
    void componentComplete() override { start(); }
    void start();

    // The people an `ExtensionPicker` offers (a list of `pbxExtension`): those of the form's
    // company and of none. `revision` makes a binding follow the controller's lists.
    Q_INVOKABLE QVariantList people(int revision) const;
    // What a `DestinationField` offers for destinations of `type` in the form's scope (a list
    // of `destinationChoice`; phone menus by name).
    Q_INVOKABLE QVariantList targetChoices(const QString& type, int revision) const;

    // The submit button: the first problem is shown and nothing is sent; else the write.
    Q_INVOKABLE void save();
    // The delete dialog was answered yes while the sheet is shown.
    Q_INVOKABLE void deleteConfirmed();

Q_SIGNALS:
    // The write went through: close the sheet and show `message` on the page beneath.
    void finished(const QString& message);
    // Save refused a field (its object name): the sheet gives it the keyboard.
    void refusedAt(const QString& field);

protected:
    using Write = std::function<QCoro::Task<QString>()>;

    bool isEditing() const;
    // The fields' first values; `tenant()` is already the default company.
    virtual void fill() = 0;
    // The first rule that fails, as the message to show and the field it is about; empty
    // when none does.
    virtual FormProblem problemText() const = 0;
    // The create or the update of the fields as they stand, copied into the callable; none
    // sends nothing and shows nothing.
    virtual Write saveWrite() const = 0;
    // The delete of the edited record; none when the sheet deletes nothing.
    virtual Write deleteWrite() const { return {}; }
    // The edited record's company, for the destinations a super administrator is offered.
    virtual QString editedTenant() const { return {}; }
    // The company chips changed the company: what the sheet resets with it.
    virtual void tenantChosen() {}
    // Words of the titles: the record's name when editing, the Part's for a new one.
    virtual QString addLabel() const = 0;

    // Whose destinations are offered: for the super administrator the edited record's
    // company, or the chosen one; "" (no filter) for everybody else.
    QString scope() const;
    void setTenant(const QString& tenantId) { m_tenant = tenantId; }
    bool started() const { return m_started; }

    template <class T>
    void setField(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    void controllerReplaced() override;

private:
    template <class Record>
    friend class PbxEdited;

    void _send(Write write);
    void onListsChanged();

    PbxEditedRecord* m_edited = nullptr; // a member of the form that edits
    QString m_tenant;
    QString m_problem;
    QString m_problemField;
    int m_revision = 0;
    bool m_started = false;
    RecordListModelOf<TenantBilling> m_tenants{"id"};
    QList<QMetaObject::Connection> m_listeners;
    // One write at a time: a save or a delete.
    ScreenAction m_write{this};
};

// The record a form edits, whatever its type, for the base's `existing`.
class PbxEditedRecord {
public:
    virtual ~PbxEditedRecord() = default;
    virtual QVariant value() const = 0;
    // Takes `value` when it is a record of the form's type.
    virtual bool take(const QVariant& value) = 0;
    virtual bool held() const = 0;
};

// The record a form that edits holds (`PbxEdited<PbxRingGroup> m_existing{this};`): none
// until the opener gives one, and read as an optional.
template <class Record>
class PbxEdited final : public PbxEditedRecord {
public:
    explicit PbxEdited(PbxFormState* form)
        : m_form(form)
    {
        m_form->m_edited = this;
    }
    // Goes before the base: the base reads no record after that.
    ~PbxEdited() override { m_form->m_edited = nullptr; }
    PbxEdited(const PbxEdited&) = delete;
    PbxEdited& operator=(const PbxEdited&) = delete;

    QVariant value() const override { return m_record ? QVariant::fromValue(*m_record) : QVariant(); }
    bool take(const QVariant& value) override
    {
        if (!value.canConvert<Record>())
            return false;
        m_record = value.value<Record>();
        return true;
    }
    bool held() const override { return m_record.has_value(); }

    explicit operator bool() const { return m_record.has_value(); }
    const Record& operator*() const { return *m_record; }
    const Record* operator->() const { return &*m_record; }

private:
    PbxFormState* m_form;
    std::optional<Record> m_record;
};

} // namespace quorvex
