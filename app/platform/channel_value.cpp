/*
 * Builds, reads, prints and compares values held in one variant whose index is the Kind, so the
 * enum and the variant's alternatives must stay in the same order. Factories fill the variant and
 * accessors read it back without converting between kinds. Printing, conversion to QVariant and
 * comparison switch on the kind and call themselves for the elements of lists and maps.
 */
#include "platform/channel_value.h"

#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace quorvex {

namespace {

// Returned by reference when a value is no list or no map, so they must outlive the callers' use
// of them.
const ChannelValue::List kEmptyList;
const ChannelValue::Map kEmptyMap;

QString doubleText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Shortest digits that read back as the same double. 2.0 comes out as "2" and gains ".0",
    // which keeps it apart from the integer 2; 1.5 and 1e+20 already show they are doubles and
    // stay as they are.
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

template<typename T>
QString numbersText(const QList<T>& values)
{
    QStringList parts;
    for (T v : values) {
        // Floats are widened first, so the digits are those of the double: 0.1f prints as
        // 0.10000000149011612.
        if constexpr (std::is_floating_point_v<T>)
            parts << doubleText(double(v));
        else
            parts << QString::number(v);
    }
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

} // namespace

ChannelValue ChannelValue::bytes(QByteArray value)
{
    ChannelValue v;
    v.m_data = std::move(value);
    return v;
}

ChannelValue ChannelValue::int32List(QList<qint32> value)
{
    ChannelValue v;
    v.m_data = std::move(value);
    return v;
}

ChannelValue ChannelValue::int64List(QList<qint64> value)
{
    ChannelValue v;
    v.m_data = std::move(value);
    return v;
}

ChannelValue ChannelValue::float32List(QList<float> value)
{
    ChannelValue v;
    v.m_data = std::move(value);
    return v;
}

ChannelValue ChannelValue::float64List(QList<double> value)
{
    ChannelValue v;
    v.m_data = std::move(value);
    return v;
}

ChannelValue ChannelValue::list(List values)
{
    ChannelValue v;
    // Copies of the value share this one list, so copying costs a pointer however long the list
    // is. It is const because a change would show in every copy.
    v.m_data = std::make_shared<const List>(std::move(values));
    return v;
}

ChannelValue ChannelValue::map(Map entries)
{
    ChannelValue v;
    v.m_data = std::make_shared<const Map>(std::move(entries));
    return v;
}

ChannelValue ChannelValue::textMap(std::initializer_list<std::pair<QString, ChannelValue>> entries)
{
    Map m;
    m.reserve(qsizetype(entries.size()));
    // Duplicate keys are all kept; value() then finds the first.
    for (const auto& [key, value] : entries)
        m.append({ChannelValue(key), value});
    return map(std::move(m));
}

bool ChannelValue::toBool() const
{
    const bool* v = std::get_if<bool>(&m_data);
    return v && *v;
}

qint64 ChannelValue::toInt() const
{
    // A value of another kind gives 0, even a double such as 3.0. Check isInt() where a real 0
    // must be told from a mismatch.
    const qint64* v = std::get_if<qint64>(&m_data);
    return v ? *v : 0;
}

double ChannelValue::toDouble() const
{
    if (const double* v = std::get_if<double>(&m_data))
        return *v;
    return 0.0;
}

QString ChannelValue::toString() const
{
    const QString* v = std::get_if<QString>(&m_data);
    return v ? *v : QString();
}

QByteArray ChannelValue::toBytes() const
{
    const QByteArray* v = std::get_if<QByteArray>(&m_data);
    return v ? *v : QByteArray();
}

QList<qint32> ChannelValue::toInt32List() const
{
    const auto* v = std::get_if<QList<qint32>>(&m_data);
    return v ? *v : QList<qint32>();
}

QList<qint64> ChannelValue::toInt64List() const
{
    const auto* v = std::get_if<QList<qint64>>(&m_data);
    return v ? *v : QList<qint64>();
}

QList<float> ChannelValue::toFloat32List() const
{
    const auto* v = std::get_if<QList<float>>(&m_data);
    return v ? *v : QList<float>();
}

QList<double> ChannelValue::toFloat64List() const
{
    const auto* v = std::get_if<QList<double>>(&m_data);
    return v ? *v : QList<double>();
}

const ChannelValue::List& ChannelValue::toList() const
{
    const auto* v = std::get_if<std::shared_ptr<const List>>(&m_data);
    // The first star reaches the shared pointer, the second the list. The reference is good only
    // while some value still shares that list, so don't keep one taken from a temporary.
    return v ? **v : kEmptyList;
}

const ChannelValue::Map& ChannelValue::toMap() const
{
    const auto* v = std::get_if<std::shared_ptr<const Map>>(&m_data);
    return v ? **v : kEmptyMap;
}

ChannelValue ChannelValue::value(const QString& key) const
{
    // A linear search, since the entries are an ordered list. Keys of other kinds are skipped: the
    // integer key 1 does not match "1". A stored null and a missing key both give null; contains()
    // tells them apart.
    for (const auto& [k, v] : toMap()) {
        if (k.isString() && k.toString() == key)
            return v;
    }
    return {};
}

bool ChannelValue::contains(const QString& key) const
{
    for (const auto& entry : toMap()) {
        if (entry.first.isString() && entry.first.toString() == key)
            return true;
    }
    return false;
}

QString ChannelValue::textForm() const
{
    switch (kind()) {
    case Kind::Null:
        // Empty only at the top level; inside lists and maps the callers below write "null"
        // instead.
        return QString();
    case Kind::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Int:
        return QString::number(toInt());
    case Kind::Double:
        return doubleText(toDouble());
    case Kind::String:
        return toString();
    case Kind::Bytes: {
        QList<qint32> asInts;
        for (char c : toBytes())
            asInts << qint32(quint8(c));
        return numbersText(asInts);
    }
    case Kind::Int32List:
        return numbersText(toInt32List());
    case Kind::Int64List:
        return numbersText(toInt64List());
    case Kind::Float32List:
        return numbersText(toFloat32List());
    case Kind::Float64List:
        return numbersText(toFloat64List());
    case Kind::List: {
        QStringList parts;
        // Strings inside are not quoted, so a list of "a, b" prints the same as a list of "a" and
        // "b". The text is not meant to be parsed back.
        for (const ChannelValue& v : toList())
            parts << (v.isNull() ? QStringLiteral("null") : v.textForm());
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Kind::Map: {
        QStringList parts;
        for (const auto& [k, v] : toMap()) {
            const QString key = k.isNull() ? QStringLiteral("null") : k.textForm();
            const QString value = v.isNull() ? QStringLiteral("null") : v.textForm();
            parts << key + QStringLiteral(": ") + value;
        }
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    }
    return QString();
}

QVariant ChannelValue::toVariant() const
{
    switch (kind()) {
    case Kind::Null:
        return QVariant();
    case Kind::Bool:
        return toBool();
    case Kind::Int:
        return toInt();
    case Kind::Double:
        return toDouble();
    case Kind::String:
        return toString();
    case Kind::Bytes:
        return toBytes();
    case Kind::Int32List:
        return QVariant::fromValue(toInt32List());
    case Kind::Int64List:
        return QVariant::fromValue(toInt64List());
    case Kind::Float32List:
        return QVariant::fromValue(toFloat32List());
    case Kind::Float64List:
        return QVariant::fromValue(toFloat64List());
    case Kind::List: {
        QVariantList out;
        for (const ChannelValue& v : toList())
            out << v.toVariant();
        return out;
    }
    case Kind::Map: {
        QVariantMap out;
        for (const auto& [k, v] : toMap())
            out.insert(k.textForm(), v.toVariant());
        return out;
    }
    }
    return QVariant();
}

bool ChannelValue::operator==(const ChannelValue& other) const
{
    // Kinds must match first, so the integer 1 and the double 1.0 are unequal.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::List:
        // Compared by content: the default branch would compare the shared pointers, and two equal
        // lists built apart would differ. Maps are lists of pairs, so the order of their entries
        // counts too.
        return toList() == other.toList();
    case Kind::Map:
        return toMap() == other.toMap();
    default:
        return m_data == other.m_data;
    }
}

} // namespace quorvex
