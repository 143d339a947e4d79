#include "services/directory.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvex {

QString DirectoryEntry::initial() const
{
    const QString trimmed = name.trimmed();
    const QString& source = trimmed.isEmpty() ? number : trimmed;
    if (source.isEmpty())
        return QStringLiteral("?");
    return QString(source.front()).toUpper();
}

QList<DirectoryEntry> buildDirectory(const QList<DirectoryContact>& contacts,
                                     const QList<DirectoryColleague>& extensions,
                                     const QSet<QString>& favouriteKeys, const QString& ownExtensionNumber)
{
    QList<DirectoryEntry> entries;
    entries.reserve(contacts.size() + extensions.size());
    QSet<QString> seen;
    auto appendUnseen = [&](DirectoryEntry entry) {
        const QString key = entry.key();
        if (seen.contains(key))
            return;
        seen.insert(key);
        entries.append(std::move(entry));
    };

    for (const auto& ext : extensions) {
        if (ext.extensionNumber.isEmpty() || ext.extensionNumber == ownExtensionNumber)
            continue;
        const QString extLabel = QStringLiteral("Ext ") + ext.extensionNumber;
        DirectoryEntry entry;
        entry.number = ext.extensionNumber;
        entry.name = ext.callerIdName.isEmpty() ? extLabel : ext.callerIdName;
        entry.subtitle = extLabel;
        entry.kind = DirectoryKind::colleague;
        appendUnseen(std::move(entry));
    }
    for (const auto& contact : contacts) {
        if (contact.phone.isEmpty())
            continue;
        DirectoryEntry entry;
        entry.number = contact.phone;
        entry.name = contact.displayName.isEmpty() ? contact.phone : contact.displayName;
        entry.subtitle = contact.company.isEmpty() ? contact.phone : contact.phone + QStringLiteral(" \u2022 ") + contact.company;
        entry.kind = DirectoryKind::contact;
        appendUnseen(std::move(entry));
    }

    // Sort on precomputed keys: favourites first, then by lower-case name.
    struct Keyed {
        bool favourite;
        QString sortName;
        qsizetype index;
    };
    QList<Keyed> keyed;
    keyed.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        keyed.append(Keyed{favouriteKeys.contains(entries[i].key()), entries[i].name.toLower(), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.favourite != b.favourite)
            return a.favourite;
        return a.sortName < b.sortName;
    });
    QList<DirectoryEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& k : keyed)
        sorted.append(std::move(entries[k.index]));
    return sorted;
}

bool matchesDirectory(const DirectoryEntry& entry, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    if (entry.name.toLower().contains(q) || entry.subtitle.toLower().contains(q))
        return true;
    const QString n = normalizeNumber(q);
    if (n.isEmpty())
        return false;
    for (const QChar c : q) {
        if (c.isSpace() || c == u'-' || c == u'+' || (c >= u'0' && c <= u'9'))
            continue;
        return false;
    }
    if (entry.key().contains(n))
        return true;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = entry.name.split(whiteSpace, Qt::SkipEmptyParts);
    return std::any_of(words.cbegin(), words.cend(), [&n](const QString& word) { return t9(word).startsWith(n); });
}

} // namespace quorvex
