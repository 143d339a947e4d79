#pragma once

// Shared pieces of the server-entity records: an insertion-ordered map (the service's
// key order matters for menus and counts), list readers, and the few reading rules
// that go beyond the three lenient readers.

#include "models/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace quorvex {

// A small map that keeps its keys in the order they were first inserted. Inserting
// an existing key replaces its value in place. Meant for a handful of entries.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const auto& e : entries)
            insert(e.first, e.second);
    }

    void insert(const QString& key, const V& value)
    {
        for (auto& e : m_entries) {
            if (e.first == key) {
                e.second = value;
                return;
            }
        }
        m_entries.append(Entry(key, value));
    }
    const V* find(const QString& key) const
    {
        for (const auto& e : m_entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    V value(const QString& key, const V& fallback = V()) const
    {
        const V* v = find(key);
        return v ? *v : fallback;
    }
    QStringList keys() const
    {
        QStringList out;
        out.reserve(m_entries.size());
        for (const auto& e : m_entries)
            out.append(e.first);
        return out;
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    // For QML, whose objects reorder integer-like keys: a list of {"key", "value"} objects.
    QVariantList toVariantList() const
    {
        QVariantList out;
        out.reserve(m_entries.size());
        for (const auto& e : m_entries)
            out.append(QVariantMap{{QStringLiteral("key"), e.first}, {QStringLiteral("value"), QVariant::fromValue(e.second)}});
        return out;
    }

    bool operator==(const OrderedMap&) const = default;

private:
    QList<Entry> m_entries;
};

using TextMap = OrderedMap<QString>;
using CountMap = OrderedMap<qint64>;

// Maps the object elements of a JSON array through T::fromJson; anything else gives an empty list.
template <class T>
QList<T> recordsFromJson(const Json& array)
{
    QList<T> out;
    if (!array.is_array())
        return out;
    out.reserve(qsizetype(array.size()));
    for (const auto& item : array)
        if (item.is_object())
            out.append(T::fromJson(item));
    return out;
}

// The records of a list already cut down to its objects (what the controller's list reads hand on).
template <class T>
QList<T> recordsFromObjects(const std::vector<Json>& objects)
{
    QList<T> out;
    out.reserve(qsizetype(objects.size()));
    for (const Json& object : objects)
        out.append(T::fromJson(object));
    return out;
}

namespace records {

// The largest count, total or duration a record keeps (a billion): what a row can show and
// what a sum of many rows still holds.
inline constexpr qint64 kMaxCount = 1'000'000'000;
// A count, total or duration in seconds from the service: never below 0 nor above kMaxCount.
qint64 count(qint64 value);
// A percentage from the service: 0 to 100 (0 for NaN).
double percent(double value);
// An amount of money as a record keeps it: NaN when it is not finite or too large to be
// money (input_rules::kMaxAmount); such an amount is shown as unavailable and counts in no sum.
double money(double value);

// A JSON array's elements as their text forms, untrimmed (null gives "null");
// empty texts dropped unless `keepEmpty`. Any other value gives an empty list.
QStringList textList(const Json* value, bool keepEmpty = false);

// The value's text form read as a whole number (sign and digits only, white space
// ignored): 87 and "87" read, 87.5, 3.0, "n/a" and booleans do not.
std::optional<qint64> wholeFromText(const Json* value);

// The value's text form read as a real number; absent for a missing, null or unreadable value.
std::optional<double> optionalReal(const Json* value);

// The current local time as ISO 8601 text without a zone: "2024-05-01T09:30:00.123".
QString localIsoNow();

// The host of the service URL: the fallback SIP domain of extensions and tenants.
QString serviceHost();

inline QVariant toVariant(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
inline QVariant toVariant(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(); }
inline QVariant toVariant(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

} // namespace records

} // namespace quorvex
