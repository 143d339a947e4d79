#pragma once

// The one list model every screen shows a list through: rows are immutable records
// (Q_GADGET value types), roles are the record's properties by name plus "record" (the
// whole value). Replacing the list emits the exact row changes when rows carry a key, so
// views keep their delegates and scroll position. Lives on the UI thread.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QtQmlIntegration>

#include <utility>

namespace quorvex {

// Why two classes: moc and QML need one non-template QObject, and that class can do all
// the work (roles, data, working out the change between two lists) through the record's
// QMetaObject and QMetaType, reading rows as pointers. RecordListModelOf<T> adds only the
// typed list and its setter, so a caller cannot hand a model the wrong record type. A store
// of QVariants would do without the template but copy every record onto the heap on each
// replace, which a 10,000-row list refreshed by notifications should not pay.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state object or the controller holds the list model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // The role of the whole record; the properties' roles follow it in declaration order.
    static constexpr int RecordRole = Qt::UserRole;
    // Up to this many rows that change place are moved one by one (a view keeps each moved
    // row's delegate); beyond it one layout change reorders them, which costs a view and a
    // sort proxy one pass instead of one pass per move.
    static constexpr qsizetype MaxSingleMoves = 32;
    // A replacement told as more than this many separate removals and insertions, in which
    // at least as many rows come and go as stay, is told as one reset: a view takes each
    // change on its own, and with most rows new there is little position left to keep.
    static constexpr qsizetype MaxSeparateChanges = 32;

    // How a replacement with nothing in common, or in which most rows change in many places
    // (see MaxSeparateChanges), reaches a view.
    enum class LargeChange {
        // One reset: a view lets its delegates go and makes a screenful again, and a
        // ListView goes back to its top.
        Reset,
        // The rows both lists have are rewritten where they stand (one data change), then the
        // rows beyond are removed or added at the end: a view keeps its delegates, which take
        // the new records, and makes none. For lists whose delegates hold nothing of their own
        // but the record, where making them again is most of what such a change costs.
        Rewrite,
    };
    void setLargeChange(LargeChange how) { m_largeChange = how; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The record of `row` as its QML value type; an invalid value (undefined) out of range.
    Q_INVOKABLE QVariant get(int row) const;

    QMetaType recordType() const { return m_type; }

    // The row of the first record with this key; -1 when none has it (and always without a
    // key property). Looked up in a table kept with the rows, so it costs the same in a
    // list of any length.
    qsizetype rowOfKey(const QString& key) const;

Q_SIGNALS:
    void countChanged();

protected:
    // keyProperty names the record property that identifies a row across replacements;
    // empty (or not a property) when rows have no identity: then only rows that stay equal
    // at the top and bottom of the list match (an appended message, a removed last row).
    RecordListModel(QMetaType recordType, const QByteArray& keyProperty, QObject* parent);

    // Takes `rows` (records of recordType(), each valid until the next call) as the list.
    // Matched by key, the change is told as removals, moves, insertions and data changes;
    // when no row matches, or when most rows change in many places (see
    // MaxSeparateChanges), as one reset or the rows rewritten (see LargeChange).
    void replaceRows(QList<const void*> rows);

    // Edits of single rows, for a long list that grows and changes a record at a time (a
    // chat's messages fed by realtime events): each tells the view only its rows, without
    // comparing the lists.
    // The records stay what they were but moved in memory (the typed list grew or was
    // copied): row i now shows `rows[i]`. Tells the view nothing.
    void repointRows(QList<const void*> rows);
    // `added` (records of recordType()) become rows from `first` on.
    void insertRecords(qsizetype first, const QList<const void*>& added);
    // The row shows `record` now.
    void changeRecord(qsizetype row, const void* record);

private:
    QStringList keysOf(const QList<const void*>& rows) const;
    QList<qsizetype> matchRows(const QList<const void*>& rows, const QStringList& keys) const;
    bool mostRowsChange(const QList<qsizetype>& oldRowOf) const;
    void applyMatched(QList<const void*> rows, const QList<qsizetype>& oldRowOf);
    void rewrite(QList<const void*> rows);
    void removeUnmatched(const QList<qsizetype>& targetOfOld);
    void reorder(QList<qsizetype> target);
    void insertUnmatched(const QList<const void*>& rows, const QList<qsizetype>& oldRowOf);

    QMetaType m_type;
    const QMetaObject* m_meta = nullptr;
    int m_keyIndex = -1;
    LargeChange m_largeChange = LargeChange::Reset;
    QHash<int, QByteArray> m_roleNames;
    // Row i shows the record at m_rows[i]; during a replace some point into the previous list.
    QList<const void*> m_rows;
    // The key of each row (empty without a key property), read once per replacement.
    QStringList m_keys;
    // The first row of each key, made on the first look-up and kept through the row edits
    // (a replacement drops it). A row is its entry minus m_keyShift, so rows put in front
    // move every other row without touching the table.
    mutable QHash<QString, qsizetype> m_keyRows;
    mutable bool m_keyRowsKept = false;
    mutable qsizetype m_keyShift = 0;
    QString keyOf(const void* record) const;
};

// The list model over records of type T, identified across replacements by keyProperty
// ("id" for most records; empty for records without one).
template <class T>
    requires requires { T::staticMetaObject; }
class RecordListModelOf final : public RecordListModel {
public:
    explicit RecordListModelOf(const QByteArray& keyProperty = QByteArrayLiteral("id"), QObject* parent = nullptr)
        : RecordListModel(QMetaType::fromType<T>(), keyProperty, parent)
    {
    }

    const QList<T>& records() const { return m_records; }

    // One record after the last row.
    void append(T record)
    {
        const qsizetype at = m_records.size();
        edit([&] { m_records.append(std::move(record)); });
        insertRecords(at, {&m_records.at(at)});
    }

    // Records in front of the first row (an older page of a chat).
    void prepend(QList<T> records)
    {
        if (records.isEmpty())
            return;
        const qsizetype added = records.size();
        edit([&] {
            records.append(std::move(m_records));
            m_records = std::move(records);
        }, added);
        QList<const void*> rows;
        rows.reserve(added);
        for (qsizetype i = 0; i < added; ++i)
            rows.append(&m_records.at(i));
        insertRecords(0, rows);
    }

    // The record of `row` becomes `record` (an edited or deleted message).
    void replace(qsizetype row, T record)
    {
        edit([&] { m_records[row] = std::move(record); });
        changeRecord(row, &m_records.at(row));
    }

    qsizetype rowOf(const QString& key) const { return rowOfKey(key); }

    void setRecords(QList<T> records)
    {
        // The previous list stays alive until the rows pointing into it are replaced.
        const QList<T> previous = std::exchange(m_records, std::move(records));
        QList<const void*> rows;
        rows.reserve(m_records.size());
        for (const T& record : std::as_const(m_records))
            rows.append(&record);
        replaceRows(std::move(rows));
    }

private:
    // Runs a change of m_records; when that moved the records already shown (the list grew
    // into a new buffer, or stopped sharing it), the rows follow them. The shown records
    // start at `firstShown` of the changed list.
    template <class Change>
    void edit(Change&& change, qsizetype firstShown = 0)
    {
        const qsizetype shown = count();
        const T* before = m_records.constData();
        change();
        if (shown == 0 || (firstShown == 0 && m_records.constData() == before))
            return;
        QList<const void*> rows;
        rows.reserve(shown);
        for (qsizetype i = 0; i < shown; ++i)
            rows.append(&m_records.at(firstShown + i));
        repointRows(std::move(rows));
    }

    QList<T> m_records;
};

} // namespace quorvex
