#pragma once

// The rows a search field leaves: the source's rows whose chosen roles contain the typed
// text (trimmed, any case), optionally sorted by one role. Follows the source as it changes.
// Roles are named as the source names them, so QML sets them as strings. Lives on the UI
// thread.
//
// A plain QSortFilterProxyModel filters on one role only, does not trim, and takes roles as
// numbers that QML does not know; this adds exactly those three things.

#include <QSortFilterProxyModel>
#include <QStringList>
#include <QtQmlIntegration>

namespace quorvex {

class RecordFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    // What the user typed; an empty (or blank) text keeps every row.
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    // The roles the text is looked for in; none: the text filters nothing.
    Q_PROPERTY(QStringList filterRoleNames READ filterRoleNames WRITE setFilterRoleNames NOTIFY filterRoleNamesChanged)
    // The role rows are sorted by, ascending; empty: the source's order.
    Q_PROPERTY(QString sortRoleName READ sortRoleName WRITE setSortRoleName NOTIFY sortRoleNameChanged)
public:
    explicit RecordFilterModel(QObject* parent = nullptr);

    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& text);
    QStringList filterRoleNames() const { return m_filterRoleNames; }
    void setFilterRoleNames(const QStringList& names);
    QString sortRoleName() const { return m_sortRoleName; }
    void setSortRoleName(const QString& name);

Q_SIGNALS:
    void filterTextChanged();
    void filterRoleNamesChanged();
    void sortRoleNameChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int roleNamed(const QString& name) const;
    void resolveFilterRoles();
    void applySort();

    QString m_filterText;
    QString m_needle;
    QStringList m_filterRoleNames;
    QList<int> m_filterRoles;
    QString m_sortRoleName;
};

} // namespace quorvex
