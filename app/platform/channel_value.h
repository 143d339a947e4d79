#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QMetaType>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>

namespace quorvex {

// One value of the platform channels' standard codec: null, booleans, integers,
// doubles, UTF-8 strings, byte/int/float arrays, lists and maps. Immutable; lists
// and maps are shared between copies.
class ChannelValue {
public:
    enum class Kind { Null, Bool, Int, Double, String, Bytes, Int32List, Int64List, Float32List, Float64List, List, Map };
    using List = QList<ChannelValue>;
    // Maps keep their order and may have keys of any kind.
    using Map = QList<std::pair<ChannelValue, ChannelValue>>;

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) {}
    ChannelValue(bool value) : m_data(value) {}
    ChannelValue(int value) : m_data(qint64(value)) {}
    ChannelValue(qint64 value) : m_data(value) {}
    ChannelValue(double value) : m_data(value) {}
    ChannelValue(const QString& value) : m_data(value) {}
    ChannelValue(const char* utf8) : m_data(QString::fromUtf8(utf8)) {}

    static ChannelValue bytes(QByteArray value);
    static ChannelValue int32List(QList<qint32> value);
    static ChannelValue int64List(QList<qint64> value);
    static ChannelValue float32List(QList<float> value);
    static ChannelValue float64List(QList<double> value);
    static ChannelValue list(List values);
    static ChannelValue map(Map entries);
    // A map whose keys are texts, in the given order.
    static ChannelValue textMap(std::initializer_list<std::pair<QString, ChannelValue>> entries);

    Kind kind() const { return Kind(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isString() const { return kind() == Kind::String; }
    bool isList() const { return kind() == Kind::List; }
    bool isMap() const { return kind() == Kind::Map; }

    // Each accessor gives the kind's empty value when the value is of another kind.
    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    QString toString() const;
    QByteArray toBytes() const;
    QList<qint32> toInt32List() const;
    QList<qint64> toInt64List() const;
    QList<float> toFloat32List() const;
    QList<double> toFloat64List() const;
    const List& toList() const;
    const Map& toMap() const;

    // Map look-up by a text key; null when this is no map or the key is missing.
    ChannelValue value(const QString& key) const;
    bool contains(const QString& key) const;

    // The value as text the way the other side prints it: "" for null, "true",
    // "42", "1.5" and "2.0", strings as themselves, lists as "[a, b]", maps as "{k: v}".
    QString textForm() const;

    // For QML and logging: maps with text keys become QVariantMap.
    QVariant toVariant() const;

    bool operator==(const ChannelValue& other) const;
    bool operator!=(const ChannelValue& other) const { return !(*this == other); }

private:
    using Data = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QList<qint32>, QList<qint64>,
                              QList<float>, QList<double>, std::shared_ptr<const List>, std::shared_ptr<const Map>>;
    Data m_data;
};

} // namespace quorvex

Q_DECLARE_METATYPE(quorvex::ChannelValue)
