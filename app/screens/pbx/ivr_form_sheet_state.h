#pragma once

// The phone menu sheet's state (UI thread): the menu's name, greeting, waiting time and
// on switch as typed, its keys as a list of small objects the key cards edit in place, the
// destinations each key may go to, the rules of the footer and the create, update and
// delete it sends through the controller.

#include "screens/pbx/pbx_form_fields.h"
#include "screens/pbx/pbx_form_state.h"

#include "models/pbx_models.h"

#include <QAbstractListModel>
#include <QVariant>
#include <QVariantList>

namespace quorvex {

// One key of the menu being edited: the key pressed, what it does and where it goes.
class MenuKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The phone menu sheet makes its keys.")
    Q_PROPERTY(QString key READ key NOTIFY changed)
    Q_PROPERTY(QString action READ action NOTIFY changed)
    // Typed into the number field, or picked; always empty for hangup.
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY changed)
    Q_PROPERTY(bool hangup READ hangup NOTIFY changed)
    Q_PROPERTY(bool transfer READ transfer NOTIFY changed)
    // The destination field's label: "Whose voicemail" or "Which one".
    Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY changed)
    Q_PROPERTY(QString removeTip READ removeTip NOTIFY changed)

public:
    MenuKey(const QString& key, const QString& action, const QString& target, QObject* parent);

    QString key() const { return m_key; }
    void setKey(const QString& key);
    QString action() const { return m_action; }
    // Another action: the target goes, it named something of another kind.
    void setAction(const QString& action);
    QString target() const { return m_target; }
    void setTarget(const QString& target);
    bool hangup() const;
    bool transfer() const;
    QString fieldLabel() const;
    QString removeTip() const { return QStringLiteral("Remove key ") + m_key; }

Q_SIGNALS:
    void changed();

private:
    QString m_key;
    QString m_action;
    QString m_target;
};

// The sheet's keys in their order, each row one `MenuKey` (role "menuKey"): a card keeps
// its key object, whatever is added or removed around it.
class MenuKeyList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The phone menu sheet holds its key list.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_keys.size()); }
    const QList<MenuKey*>& keys() const { return m_keys; }
    Q_INVOKABLE quorvex::MenuKey* at(int row) const { return m_keys.value(row); }
    MenuKey* append(const QString& key, const QString& action, const QString& target);
    void remove(MenuKey* key);

Q_SIGNALS:
    void countChanged();

private:
    QList<MenuKey*> m_keys;
};

class IvrFormSheetState : public quorvex::PbxFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString soundFile READ soundFile WRITE setSoundFile NOTIFY changed)
    Q_PROPERTY(QString waitText READ waitText WRITE setWaitText NOTIFY changed)
    Q_PROPERTY(bool menuOn READ menuOn WRITE setMenuOn NOTIFY changed)
    Q_PROPERTY(quorvex::MenuKeyList* keys READ keys CONSTANT)
    Q_PROPERTY(bool canAddKey READ canAddKey NOTIFY changed)
    // Chips of the first six recordings ({"label", "value"}): a tap puts the value in the
    // sound-file field.
    Q_PROPERTY(QVariantList recordingChips READ recordingChips NOTIFY changed)

public:
    explicit IvrFormSheetState(QObject* parent = nullptr);

    // A key as the rules read it.
    struct KeyDraft {
        QString key;
        QString action;
        QString target;
        bool operator==(const KeyDraft&) const = default;
    };

    QString name() const { return m_name; }
    void setName(const QString& text) { setField(m_name, text); }
    QString soundFile() const { return m_soundFile; }
    void setSoundFile(const QString& text) { setField(m_soundFile, text); }
    QString waitText() const { return m_waitText; }
    void setWaitText(const QString& text) { setField(m_waitText, text); }
    bool menuOn() const { return m_menuOn; }
    void setMenuOn(bool on) { setField(m_menuOn, on); }
    MenuKeyList* keys() { return &m_keys; }
    bool canAddKey() const { return m_keys.count() < keyOrder().size(); }
    QVariantList recordingChips() const;

    QString title() const override;
    QString subtitle() const override { return QStringLiteral("Callers press a key to choose where to go"); }

    // "Add a key": the first key of the order not in use, calling a person, no target.
    Q_INVOKABLE void addKey();
    Q_INVOKABLE void removeKey(quorvex::MenuKey* key);
    Q_INVOKABLE void pickKey(quorvex::MenuKey* key, const QString& value);
    Q_INVOKABLE void pickAction(quorvex::MenuKey* key, const QString& action);
    // The key dropdown's items: the twelve keys, then the key's own text if it is none of them.
    Q_INVOKABLE static QVariantList keyItems(const QString& key);
    // The action dropdown's items.
    Q_INVOKABLE static QVariantList actionItems(const QString& action);
    // Where a key doing `action` may go (a list of `destinationChoice`); never this menu
    // itself. `revision` makes a binding follow the controller's lists.
    Q_INVOKABLE QVariantList keyChoices(const QString& action, int revision) const;

    // The twelve keys in the order of the dropdown and of "Add a key".
    static const QStringList& keyOrder();
    // What a key may do (action, label), in order.
    static const PbxFormFields::ItemMap& menuKeyActions();
    // A stored `MenuKeyString` as the sheet edits it; `scope` limits the destinations that
    // tell a queue, ring group or extension number apart.
    static KeyDraft _readMenuKey(const AdminArea& admin, const QString& key, const QString& stored,
                                 const QString& scope);
    // Why the form cannot be sent, as the footer says it; empty when it can.
    static QString problemFor(const QString& name, const QString& waitText, const QList<KeyDraft>& keys);
    // The keys as the controller takes them: key to "hangup" or "<action>:<target>".
    static TextMap keyMap(const QList<KeyDraft>& keys);

protected:
    void fill() override;
    FormProblem problemText() const override;
    Write saveWrite() const override;
    Write deleteWrite() const override;
    QString editedTenant() const override;
    void tenantChosen() override;
    QString addLabel() const override { return QStringLiteral("Add phone menu"); }

private:
    QList<KeyDraft> drafts() const;

    PbxEdited<PbxIvr> m_existing{this};
    QString m_name;
    QString m_soundFile = QStringLiteral("ivr/ivr-welcome.wav");
    QString m_waitText = QStringLiteral("5");
    bool m_menuOn = true;
    MenuKeyList m_keys;
};

} // namespace quorvex
