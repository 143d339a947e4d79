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
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

namespace quorvex {

class PbxFormState : public quorvex::ScreenState, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    // The company of a new record; the chips set it.
    Q_PROPERTY(QString tenant READ tenant WRITE chooseTenant NOTIFY changed)
    // Creating, as the super administrator: the company chips are shown.
    Q_PROPERTY(bool showsTenantChips READ showsTenantChips NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* tenants READ tenants CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The footer's red line: the first rule that failed, or the controller's failure text.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    // Grows on every change of the controller's lists a form offers, for bindings over
    // invokables that read them.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit PbxFormState(QObject* parent = nullptr);

    bool editing() const { return isEditing(); }
    QString tenant() const { return m_tenant; }
    void chooseTenant(const QString& tenantId);
    bool showsTenantChips() const;
    RecordListModel* tenants() { return &m_tenants; }
    bool saving() const { return m_write.busy(); }
    QString problem() const { return m_problem; }
    virtual QString title() const = 0;
    virtual QString subtitle() const = 0;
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

protected:
    using Write = std::function<QCoro::Task<QString>()>;

    virtual bool isEditing() const = 0;
    // The fields' first values; `tenant()` is already the default company.
    virtual void fill() = 0;
    // The first rule that fails, as the message to show; empty when none does.
    virtual QString problemText() const = 0;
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
    void _send(Write write);
    void _listsChanged();

    QString m_tenant;
    QString m_problem;
    int m_revision = 0;
    bool m_started = false;
    RecordListModelOf<TenantBilling> m_tenants{"id"};
    QList<QMetaObject::Connection> m_listeners;
    // One write at a time: a save or a delete.
    ScreenAction m_write{this};
};

} // namespace quorvex
