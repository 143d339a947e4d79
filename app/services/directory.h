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
#include <type_traits>
#include <utility>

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

// A search text made ready once per keystroke: trimmed and lower-cased, and its number
// form when it holds only digits, "+", "-" and blanks.
struct DirectoryQuery {
    explicit DirectoryQuery(const QString& query);
    QString text;
    QString digits; // empty unless the text is a number
};

// What a search compares of one row, worked out once per change of the list: lower-casing
// thousands of names and their keypad words on every keystroke is what made a search slow.
struct DirectorySearchForms {
    DirectorySearchForms() = default;
    // `alsoIn`: further texts a plain search looks into (lower-cased here).
    explicit DirectorySearchForms(const DirectoryEntry& entry, const QStringList& alsoIn = {});

    // matchesDirectory's rule, then a plain search of `alsoIn`.
    bool matches(const DirectoryQuery& query) const;

    QString name;
    QString subtitle;
    QString key;
    QStringList keypadWords; // the keypad digits of each word of the name
    QStringList alsoIn;
};

// A list with the search forms of its rows: made when the list changes, filtered on each
// keystroke. `formsOf` gives a row's forms.
template <typename Record>
class DirectorySearch {
public:
    DirectorySearch() = default;
    template <typename FormsOf>
        requires std::is_invocable_r_v<DirectorySearchForms, FormsOf, const Record&>
    DirectorySearch(QList<Record> records, FormsOf formsOf)
        : m_records(std::move(records))
    {
        m_forms.reserve(m_records.size());
        for (const Record& record : std::as_const(m_records))
            m_forms.append(formsOf(record));
    }

    const QList<Record>& records() const { return m_records; }
    // Whether `records` is the list this was made from (the same shared data), so an
    // unrelated notification does not make the forms again.
    bool isOf(const QList<Record>& records) const
    {
        return records.size() == m_records.size() && records.constData() == m_records.constData();
    }

    // The rows the query passes, in the list's order.
    QList<Record> filter(const QString& query) const
    {
        const DirectoryQuery q(query);
        if (q.text.isEmpty())
            return m_records;
        QList<Record> out;
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            if (m_forms.at(i).matches(q))
                out.append(m_records.at(i));
        }
        return out;
    }

private:
    QList<Record> m_records;
    QList<DirectorySearchForms> m_forms;
};

} // namespace quorvex
