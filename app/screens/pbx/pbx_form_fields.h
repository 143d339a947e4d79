#pragma once

// The rules of the administration form kit (no state; UI thread): the destinations a form
// offers for each kind of destination and a stored target matched onto them, dropdown
// items that keep a value the app does not know, the company a new record belongs to,
// number allocation, the number checks of the forms and the extension picker's selection.
// The sheets' state objects call the static functions; QML reads the few it needs through
// the singleton.

#include "models/pbx_models.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>
#include <utility>

namespace quorvex {

class AdminArea;
class QuorvexController;

// One destination a form offers: what the dropdown shows and what is stored as the target.
class DestinationChoice {
    Q_GADGET
    QML_VALUE_TYPE(destinationChoice)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
public:
    QString label;
    QString value;

    bool operator==(const DestinationChoice&) const = default;
};

// The words that say where a call goes (`DestinationType`), as the service stores them.
namespace DestinationType {
inline constexpr QLatin1String Extension{"extension"};
inline constexpr QLatin1String Voicemail{"voicemail"};
inline constexpr QLatin1String Queue{"queue"};
inline constexpr QLatin1String RingGroup{"ring_group"};
inline constexpr QLatin1String Ivr{"ivr"};
inline constexpr QLatin1String TimeCondition{"time_condition"};
inline constexpr QLatin1String AiAgent{"ai_agent"};
inline constexpr QLatin1String Transfer{"transfer"};
inline constexpr QLatin1String Hangup{"hangup"};
} // namespace DestinationType

class PbxFormFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Value and label of each item of a dropdown, in order.
    using ItemMap = QList<std::pair<QString, QString>>;

    // What a form offers for destinations of `type` ("extension", "queue" ...), in the
    // administration area's order. A record of another company than `tenantId` is left out when both
    // ids are known; opening-hours rules belong to no company and are always offered.
    // `menusById`: phone menus are stored by id (menu keys), else by name.
    static QList<DestinationChoice> destinationChoices(const AdminArea& admin, const QString& type,
                                                       const QString& tenantId, bool menusById = false);
    // The choice's value a stored target stands for (a bare number, an older "601 Sales"
    // label, a name in other letter case); the trimmed text itself when none matches.
    static QString matchChoice(const QList<DestinationChoice>& choices, const QString& stored);

    // Dropdown items ({"value", "label"}) over `entries`; a current value the map does not
    // hold is added last, readable and marked " (set on the web)", so it can be kept.
    static QVariantList _items(const ItemMap& entries, const QString& current);
    // "round robin x (set on the web)" for "round-robin_x".
    static QString unknownValueLabel(const QString& value);

    // The decimal text of the smallest whole number at or above `start` that is not in use.
    static QString _nextFreeNumber(const QStringList& existing, qint64 start);
    // Two to ten ASCII digits, nothing else.
    Q_INVOKABLE static bool _isShortNumber(const QString& text);
    // The company of a new record: the user's own, else the first company loaded, else "".
    static QString _defaultTenantId(const QuorvexController& controller);

    // The items of a destination dropdown: one per choice (a later choice with the same value
    // replaces the label in place), then a non-empty value no choice holds, as itself.
    Q_INVOKABLE static QVariantList destinationItems(const QVariantList& choices, const QString& value);
    // The row of `items` ({"value", "label"}) whose value is `value`; -1 when none is.
    Q_INVOKABLE static int indexOfValue(const QVariantList& items, const QString& value);
    // What makes a destination dropdown another one: its label, value and item values.
    Q_INVOKABLE static QString destinationIdentity(const QString& label, const QString& value,
                                                   const QVariantList& items);

    // The extension picker's chips ({"number", "text", "marked"}): one per extension, then
    // each picked number that is no extension, as itself.
    Q_INVOKABLE static QVariantList pickerEntries(const QVariantList& extensions, const QStringList& selected);
    // The selection after a chip was marked (appended) or unmarked (removed, order kept).
    Q_INVOKABLE static QStringList pickerToggled(const QStringList& selected, const QString& number, bool marked);
    // "Order: 101 → 102" when more than one is picked; else "".
    Q_INVOKABLE static QString pickerOrderLine(const QStringList& selected);

    // A count or a duration typed into a form: ASCII digits only, blanks around allowed.
    // Signs, decimals, exponents, "NaN" and "Infinity" are refused, as is a number too big.
    static std::optional<qint64> wholeNumber(const QString& text);
    // The same, within [min, max].
    static std::optional<qint64> wholeNumberIn(const QString& text, qint64 min, qint64 max);
    // A text that reads as a number no count or duration can be: negative, NaN or infinite
    // (also one too big for a number). Fields the Parts leave unchecked refuse it, where a
    // text that is no number at all takes the field's default.
    static bool readsAsBadCount(const QString& text);
    // An amount typed into a form (a price): a finite decimal number, blanks around allowed;
    // none for any other text, "NaN" and "Infinity" included.
    static std::optional<double> decimalNumber(const QString& text);

    // A stored target as a form keeps it: the choice's value it stands for (`matchChoice`),
    // else the stored text as it came, so a destination the app does not know goes back
    // unchanged; "" for a blank text.
    static QString keptTarget(const QList<DestinationChoice>& choices, const QString& stored);
    // The people a form offers (a list of `pbxExtension`, in the controller's order): the
    // extensions of `scope`'s company and of none; all of them for an empty scope.
    static QVariantList peopleInScope(const AdminArea& admin, const QString& scope);

    // Choices as QML reads them (a list of `destinationChoice`).
    static QVariantList choiceList(const QList<DestinationChoice>& choices);
};

} // namespace quorvex
