#include "models/record_list_model.h"

#include <QMetaProperty>

#include <algorithm>
#include <vector>

namespace quorvex {

namespace {

// Marks the longest run of `values` (distinct) that is already in increasing order: the rows
// that can stay where they are while the others move around them.
std::vector<bool> longestIncreasing(const QList<qsizetype>& values)
{
    const qsizetype n = values.size();
    QList<qsizetype> tails; // tails[k]: index of the smallest last value of a run of length k + 1
    QList<qsizetype> previous(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tails.cbegin(), tails.cend(), values[i],
                                         [&](qsizetype index, qsizetype value) { return values[index] < value; });
        const qsizetype length = at - tails.cbegin();
        if (length > 0)
            previous[i] = tails[length - 1];
        if (length == tails.size())
            tails.append(i);
        else
            tails[length] = i;
    }
    std::vector<bool> stays(values.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.constLast(); i >= 0; i = previous[i])
        stays[i] = true;
    return stays;
}

} // namespace

RecordListModel::RecordListModel(QMetaType recordType, const QByteArray& keyProperty, QObject* parent)
    : QAbstractListModel(parent), m_type(recordType), m_meta(recordType.metaObject())
{
    Q_ASSERT_X(m_meta, "RecordListModel", "the record type must be a Q_GADGET");
    m_roleNames.insert(RecordRole, QByteArrayLiteral("record"));
    for (int i = 0; i < m_meta->propertyCount(); ++i) {
        Q_ASSERT_X(qstrcmp(m_meta->property(i).name(), "record") != 0, "RecordListModel", "\"record\" is the whole record's role");
        m_roleNames.insert(RecordRole + 1 + i, m_meta->property(i).name());
    }
    if (!keyProperty.isEmpty()) {
        m_keyIndex = m_meta->indexOfProperty(keyProperty.constData());
        if (m_keyIndex < 0)
            qWarning("RecordListModel: %s has no property %s; rows are matched by value only", m_meta->className(),
                     keyProperty.constData());
    }
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const void* record = m_rows.at(index.row());
    if (role == RecordRole)
        return QVariant(m_type, record);
    const int property = role - RecordRole - 1;
    if (property < 0 || property >= m_meta->propertyCount())
        return {};
    return m_meta->property(property).readOnGadget(record);
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return m_roleNames;
}

QVariant RecordListModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return QVariant(m_type, m_rows.at(row));
}

void RecordListModel::replaceRows(QList<const void*> rows)
{
    m_keyRowsKept = false;
    m_keyRows.clear();
    const qsizetype countBefore = m_rows.size();
    QStringList keys = keysOf(rows);
    const QList<qsizetype> oldRowOf = matchRows(rows, keys);
    const bool matched = std::any_of(oldRowOf.cbegin(), oldRowOf.cend(), [](qsizetype r) { return r >= 0; });
    if (matched && !mostRowsChange(oldRowOf)) {
        applyMatched(std::move(rows), oldRowOf);
    } else if (m_rows.isEmpty()) {
        if (!rows.isEmpty()) {
            beginInsertRows({}, 0, int(rows.size() - 1));
            m_rows = std::move(rows);
            endInsertRows();
        }
    } else if (rows.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size() - 1));
        m_rows.clear();
        endRemoveRows();
    } else if (m_largeChange == LargeChange::Rewrite) {
        rewrite(std::move(rows));
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    m_keys = std::move(keys);
    if (m_rows.size() != countBefore)
        Q_EMIT countChanged();
}

QString RecordListModel::keyOf(const void* record) const
{
    return m_keyIndex < 0 ? QString() : m_meta->property(m_keyIndex).readOnGadget(record).toString();
}

qsizetype RecordListModel::rowOfKey(const QString& key) const
{
    if (m_keyIndex < 0)
        return -1;
    if (!m_keyRowsKept) {
        m_keyRows.clear();
        m_keyRows.reserve(m_keys.size());
        m_keyShift = 0;
        // Bottom up, so a key that repeats keeps its first row.
        for (qsizetype row = m_keys.size() - 1; row >= 0; --row)
            m_keyRows.insert(m_keys.at(row), row);
        m_keyRowsKept = true;
    }
    const auto found = m_keyRows.constFind(key);
    return found == m_keyRows.cend() ? -1 : *found - m_keyShift;
}

void RecordListModel::repointRows(QList<const void*> rows)
{
    Q_ASSERT(rows.size() == m_rows.size());
    m_rows = std::move(rows);
}

void RecordListModel::insertRecords(qsizetype first, const QList<const void*>& added)
{
    if (added.isEmpty())
        return;
    const qsizetype last = first + added.size() - 1;
    QStringList keys;
    keys.reserve(added.size());
    for (const void* record : added)
        keys.append(keyOf(record));
    beginInsertRows({}, int(first), int(last));
    if (m_keyRowsKept) {
        if (first == 0) {
            // Every row below moves down; the new rows come first, so they win their keys.
            m_keyShift -= added.size();
            for (qsizetype i = added.size() - 1; i >= 0; --i)
                m_keyRows.insert(keys.at(i), i + m_keyShift);
        } else if (first == m_rows.size()) {
            for (qsizetype i = 0; i < added.size(); ++i)
                if (!m_keyRows.contains(keys.at(i)))
                    m_keyRows.insert(keys.at(i), first + i + m_keyShift);
        } else {
            m_keyRowsKept = false; // rows in the middle: made again on the next look-up
        }
    }
    m_rows.insert(first, added.size(), nullptr);
    std::copy(added.cbegin(), added.cend(), m_rows.begin() + first);
    if (m_keyIndex >= 0) {
        m_keys.insert(first, added.size(), QString());
        std::move(keys.begin(), keys.end(), m_keys.begin() + first);
    }
    endInsertRows();
    Q_EMIT countChanged();
}

void RecordListModel::changeRecord(qsizetype row, const void* record)
{
    Q_ASSERT(row >= 0 && row < m_rows.size());
    m_rows[row] = record;
    if (m_keyIndex >= 0) {
        const QString key = keyOf(record);
        if (key != m_keys.at(row)) {
            m_keys[row] = key;
            m_keyRowsKept = false;
        }
    }
    Q_EMIT dataChanged(index(int(row)), index(int(row)));
}

QStringList RecordListModel::keysOf(const QList<const void*>& rows) const
{
    QStringList keys;
    if (m_keyIndex < 0)
        return keys;
    const QMetaProperty key = m_meta->property(m_keyIndex);
    keys.reserve(rows.size());
    for (const void* row : rows)
        keys.append(key.readOnGadget(row).toString());
    return keys;
}

// For each new row, the current row it continues, or -1. Rows that already line up at the
// top and the bottom (all of them, for a refresh) match by position: by key, or without one
// by equal value, since equal records show the same. Between them, keyed rows go through a
// hash, where a key that repeats matches at its first place only.
QList<qsizetype> RecordListModel::matchRows(const QList<const void*>& rows, const QStringList& keys) const
{
    const bool keyed = m_keyIndex >= 0;
    const auto same = [&](qsizetype i, qsizetype j) {
        if (keyed)
            return m_keys[i] == keys[j];
        return m_rows[i] == rows[j] || m_type.equals(m_rows[i], rows[j]);
    };
    QList<qsizetype> oldRowOf(rows.size(), -1);
    const qsizetype n = m_rows.size();
    const qsizetype m = rows.size();
    qsizetype top = 0;
    while (top < n && top < m && same(top, top)) {
        oldRowOf[top] = top;
        ++top;
    }
    qsizetype bottom = 0;
    while (bottom < n - top && bottom < m - top && same(n - 1 - bottom, m - 1 - bottom)) {
        oldRowOf[m - 1 - bottom] = n - 1 - bottom;
        ++bottom;
    }
    if (!keyed || top + bottom == n || top + bottom == m)
        return oldRowOf;

    struct Rows {
        qsizetype current = -1;
        bool taken = false;
    };
    QHash<QString, Rows> byKey;
    byKey.reserve(n - top - bottom);
    for (qsizetype i = top; i < n - bottom; ++i) {
        Rows& slot = byKey[m_keys[i]];
        if (slot.current < 0)
            slot.current = i;
    }
    for (qsizetype j = top; j < m - bottom; ++j) {
        const auto slot = byKey.find(keys[j]);
        if (slot != byKey.end() && !slot->taken) {
            slot->taken = true;
            oldRowOf[j] = slot->current;
        }
    }
    return oldRowOf;
}

// Whether the change would reach a view as many separate removals and insertions while at
// least as many rows come and go as stay (half of a search's answer new, a filter that
// swaps most rows): then one reset costs a view one pass where the diff costs one per
// change, and keeps little. A refresh with little changed stays a diff however scattered.
bool RecordListModel::mostRowsChange(const QList<qsizetype>& oldRowOf) const
{
    qsizetype kept = 0;
    qsizetype separate = 0;
    std::vector<bool> stays(m_rows.size(), false);
    for (qsizetype j = 0; j < oldRowOf.size(); ++j) {
        if (oldRowOf[j] < 0) {
            if (j == 0 || oldRowOf[j - 1] >= 0)
                ++separate; // a run of insertions
        } else {
            ++kept;
            stays[oldRowOf[j]] = true;
        }
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (!stays[i] && (i == 0 || stays[i - 1]))
            ++separate; // a run of removals
    }
    const qsizetype comingAndGoing = (oldRowOf.size() - kept) + (m_rows.size() - kept);
    return separate > MaxSeparateChanges && comingAndGoing >= kept;
}

// Removals, then moves, then insertions, each told as it is applied; matched rows keep
// showing their previous record until the data changes are told last.
void RecordListModel::applyMatched(QList<const void*> rows, const QList<qsizetype>& oldRowOf)
{
    QList<qsizetype> targetOfOld(m_rows.size(), -1);
    for (qsizetype j = 0; j < rows.size(); ++j) {
        if (oldRowOf[j] >= 0)
            targetOfOld[oldRowOf[j]] = j;
    }
    removeUnmatched(targetOfOld);

    QList<qsizetype> target; // the new row of each remaining row
    target.reserve(m_rows.size());
    for (qsizetype t : std::as_const(targetOfOld)) {
        if (t >= 0)
            target.append(t);
    }
    reorder(std::move(target));
    insertUnmatched(rows, oldRowOf);

    std::vector<bool> changed(rows.size(), false);
    for (qsizetype j = 0; j < rows.size(); ++j)
        changed[j] = oldRowOf[j] >= 0 && m_rows[j] != rows[j] && !m_type.equals(m_rows[j], rows[j]);
    // Each run of changed rows takes its new records as it is told, so the model never shows
    // a change a view has not heard of.
    for (qsizetype first = 0; first < rows.size(); ++first) {
        if (!changed[first])
            continue;
        qsizetype last = first;
        while (last + 1 < rows.size() && changed[last + 1])
            ++last;
        std::copy(rows.cbegin() + first, rows.cbegin() + last + 1, m_rows.begin() + first);
        Q_EMIT dataChanged(index(int(first)), index(int(last)));
        first = last;
    }
    // The rest are equal to their new records; point them at the new list.
    m_rows = std::move(rows);
}

// Row i shows the new list's row i: the rows beyond the shorter list go or come at the end,
// the others change where they stand. Both lists are non-empty.
void RecordListModel::rewrite(QList<const void*> rows)
{
    const qsizetype both = std::min(m_rows.size(), rows.size());
    if (m_rows.size() > both) {
        beginRemoveRows({}, int(both), int(m_rows.size() - 1));
        m_rows.resize(both);
        endRemoveRows();
    }
    std::copy(rows.cbegin(), rows.cbegin() + both, m_rows.begin());
    Q_EMIT dataChanged(index(0), index(int(both - 1)));
    if (rows.size() > both) {
        beginInsertRows({}, int(both), int(rows.size() - 1));
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
    }
}

// Removes the rows without a target, bottom up so the rows above keep their numbers.
void RecordListModel::removeUnmatched(const QList<qsizetype>& targetOfOld)
{
    for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
        if (targetOfOld[last] >= 0)
            continue;
        qsizetype first = last;
        while (first > 0 && targetOfOld[first - 1] < 0)
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
}

// Brings the rows into the order of their targets: the longest run already in order stays,
// the others move next to it one by one, or all at once as a layout change when many move.
void RecordListModel::reorder(QList<qsizetype> target)
{
    if (std::is_sorted(target.cbegin(), target.cend()))
        return;
    std::vector<bool> placed = longestIncreasing(target);
    const qsizetype moving = std::count(placed.cbegin(), placed.cend(), false);

    if (moving > MaxSingleMoves) {
        QList<qsizetype> order(target.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return target[a] < target[b]; });
        QList<qsizetype> newRowOf(order.size());
        QList<const void*> rows(order.size());
        for (qsizetype to = 0; to < order.size(); ++to) {
            newRowOf[order[to]] = to;
            rows[to] = m_rows[order[to]];
        }
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(this->index(int(newRowOf[index.row()]), index.column()));
        changePersistentIndexList(before, after);
        m_rows = std::move(rows);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        return;
    }

    QList<qsizetype> pending;
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (!placed[i])
            pending.append(target[i]);
    }
    std::sort(pending.begin(), pending.end());
    // Placed rows stay in increasing order; each pending row goes just before the first
    // placed row with a greater target.
    for (qsizetype t : std::as_const(pending)) {
        const qsizetype from = target.indexOf(t);
        qsizetype before = target.size();
        for (qsizetype i = 0; i < target.size(); ++i) {
            if (placed[i] && target[i] > t) {
                before = i;
                break;
            }
        }
        if (before == from + 1) { // already in its place among the placed rows
            placed[from] = true;
            continue;
        }
        const qsizetype to = before > from ? before - 1 : before;
        beginMoveRows({}, int(from), int(from), {}, int(before));
        m_rows.move(from, to);
        target.move(from, to);
        placed.erase(placed.begin() + from);
        placed.insert(placed.begin() + to, true);
        endMoveRows();
    }
}

// Inserts the rows without a match at their places, top down: every row above the one being
// inserted is already where it belongs.
void RecordListModel::insertUnmatched(const QList<const void*>& rows, const QList<qsizetype>& oldRowOf)
{
    for (qsizetype first = 0; first < rows.size(); ++first) {
        if (oldRowOf[first] >= 0)
            continue;
        qsizetype last = first;
        while (last + 1 < rows.size() && oldRowOf[last + 1] < 0)
            ++last;
        beginInsertRows({}, int(first), int(last));
        m_rows.insert(first, last - first + 1, nullptr);
        std::copy(rows.cbegin() + first, rows.cbegin() + last + 1, m_rows.begin() + first);
        endInsertRows();
        first = last;
    }
}

} // namespace quorvex
