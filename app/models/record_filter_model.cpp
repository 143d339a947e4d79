/*
 * Filters and sorts a source model's rows by roles given as names. The setters store what QML asks
 * for, resolve names to the source's role numbers and trigger a new filter or sort pass;
 * filterAcceptsRow then reads only the resolved numbers and the trimmed text. Names set before a
 * source exists are kept and resolved when it arrives.
 */
#include "models/record_filter_model.h"

namespace quorvex {

RecordFilterModel::RecordFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Role numbers belong to one source, so they are resolved again before the rows are
    // refiltered.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        resolveFilterRoles();
        invalidateFilter();
        applySort();
    });
}

void RecordFilterModel::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    const QString needle = text.trimmed();
    // Typing a space after "smith" changes the text and is signalled, but the needle stays the
    // same and no row is tested again.
    if (needle != m_needle) {
        m_needle = needle;
        invalidateFilter();
    }
    Q_EMIT filterTextChanged();
}

void RecordFilterModel::setFilterRoleNames(const QStringList& names)
{
    if (names == m_filterRoleNames)
        return;
    m_filterRoleNames = names;
    resolveFilterRoles();
    invalidateFilter();
    Q_EMIT filterRoleNamesChanged();
}

void RecordFilterModel::setSortRoleName(const QString& name)
{
    if (name == m_sortRoleName)
        return;
    m_sortRoleName = name;
    applySort();
    Q_EMIT sortRoleNameChanged();
}

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // When none of the names resolves, every row passes.
    if (m_needle.isEmpty() || m_filterRoles.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    for (int role : m_filterRoles) {
        const QVariant value = index.data(role);
        if (value.typeId() == QMetaType::QStringList) {
            const QStringList items = value.toStringList();
            for (const QString& item : items) {
                if (item.contains(m_needle, Qt::CaseInsensitive))
                    return true;
            }
        } else if (value.toString().contains(m_needle, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// -1 (with a warning, as it is a mistake in the screen) for a name the source lacks.
int RecordFilterModel::roleNamed(const QString& name) const
{
    // Needs a source; both callers check for one first.
    const int role = sourceModel()->roleNames().key(name.toUtf8(), -1);
    if (role < 0)
        qWarning("RecordFilterModel: the source has no role %s", qPrintable(name));
    return role;
}

void RecordFilterModel::resolveFilterRoles()
{
    m_filterRoles.clear();
    if (!sourceModel())
        return;
    for (const QString& name : std::as_const(m_filterRoleNames)) {
        const int role = roleNamed(name);
        if (role >= 0)
            m_filterRoles.append(role);
    }
}

void RecordFilterModel::applySort()
{
    if (!sourceModel())
        return;
    const int role = m_sortRoleName.isEmpty() ? -1 : roleNamed(m_sortRoleName);
    if (role < 0) {
        // Column -1 makes the proxy return to the source's order.
        sort(-1);
        return;
    }
    setSortRole(role);
    sort(0, Qt::AscendingOrder);
}

} // namespace quorvex
