#pragma once

// The merged colleague-and-contact directory: colleagues from the company's extensions,
// contacts from the CRM, favourites first, and the search over it (names, numbers and
// keypad digits). Pure functions, safe on any thread.

#include "services/deep_links.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQmlIntegration>

#include <concepts>

namespace quorvex {

enum class DirectoryKind { colleague, contact };

// One colleague or contact of the directory.
class DirectoryEntry {
    Q_GADGET
    QML_VALUE_TYPE(directoryEntry)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString number MEMBER number CONSTANT)
    Q_PROPERTY(bool isContact READ isContact CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString initial READ initial CONSTANT)
public:
    QString name;
    QString number;
    DirectoryKind kind = DirectoryKind::colleague;
    QString subtitle;

    // The identity in de-duplication and in the favourites.
    QString key() const { return normalizeNumber(number); }
    // The avatar letter.
    QString initial() const;
    bool isContact() const { return kind == DirectoryKind::contact; }

    bool operator==(const DirectoryEntry&) const = default;
};

// What the directory needs of an extension and of a CRM contact.
struct DirectoryColleague {
    QString extensionNumber;
    QString callerIdName;
};
struct DirectoryContact {
    QString phone;
    QString displayName;
    QString company;
};

QList<DirectoryEntry> buildDirectory(const QList<DirectoryContact>& contacts,
                                     const QList<DirectoryColleague>& extensions,
                                     const QSet<QString>& favouriteKeys, const QString& ownExtensionNumber);

// The same over the records themselves: anything with the extension's and the
// contact's fields of these names.
template <typename Contact, typename Extension>
    requires requires(const Contact& c, const Extension& e) {
        { c.phone } -> std::convertible_to<QString>;
        { c.displayName } -> std::convertible_to<QString>;
        { c.company } -> std::convertible_to<QString>;
        { e.extensionNumber } -> std::convertible_to<QString>;
        { e.callerIdName } -> std::convertible_to<QString>;
    }
QList<DirectoryEntry> buildDirectory(const QList<Contact>& contacts, const QList<Extension>& extensions,
                                     const QSet<QString>& favouriteKeys, const QString& ownExtensionNumber)
{
    QList<DirectoryContact> c;
    c.reserve(contacts.size());
    for (const auto& item : contacts)
        c.append(DirectoryContact{item.phone, item.displayName, item.company});
    QList<DirectoryColleague> e;
    e.reserve(extensions.size());
    for (const auto& item : extensions)
        e.append(DirectoryColleague{item.extensionNumber, item.callerIdName});
    return buildDirectory(c, e, favouriteKeys, ownExtensionNumber);
}

// Whether the entry passes a search by name, subtitle, number or keypad digits.
bool matchesDirectory(const DirectoryEntry& entry, const QString& query);

} // namespace quorvex
