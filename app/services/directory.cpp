/*
 * Builds the merged list of colleagues and contacts and matches entries against a search text. The
 * build drops repeats by normalized number, then sorts; a search prepares the query once and
 * compares it with lower-cased and keypad forms of an entry. DirectoryEntry::key serves the repeat
 * check, the favourites and the number search, so a change to it alters all three.
 */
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
    // The first entry with a key wins. Extensions are added before contacts, so a contact stored
    // as "2-00" gives way to colleague 200.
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
        // Position in entries, so sorting moves these small records and not the entries
        // themselves.
        qsizetype index;
    };
    QList<Keyed> keyed;
    keyed.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        keyed.append(Keyed{favouriteKeys.contains(entries[i].key()), entries[i].name.toLower(), i});
    // Stable, so entries with equal names keep their build order, colleagues ahead of contacts.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.favourite != b.favourite)
            return a.favourite;
        return a.sortName < b.sortName;
    });
    QList<DirectoryEntry> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once, so an entry is moved from one time; entries is not read afterwards.
    for (const auto& k : keyed)
        sorted.append(std::move(entries[k.index]));
    return sorted;
}

bool matchesDirectory(const DirectoryEntry& entry, const QString& query)
{
    const DirectoryQuery q(query);
    return q.text.isEmpty() || DirectorySearchForms(entry).matches(q);
}

DirectoryQuery::DirectoryQuery(const QString& query)
    : text(query.trimmed().toLower())
{
    for (const QChar c : std::as_const(text)) {
        // One other character leaves digits empty, which turns off the number and keypad search:
        // "+49 30" gives +4930, "anna 2" gives none.
        if (!(c.isSpace() || c == u'-' || c == u'+' || (c >= u'0' && c <= u'9')))
            return;
    }
    digits = normalizeNumber(text);
}

DirectorySearchForms::DirectorySearchForms(const DirectoryEntry& entry, const QStringList& alsoIn)
    : name(entry.name.toLower())
    , subtitle(entry.subtitle.toLower())
    , key(entry.key())
{
    // The Unicode option lets the pattern also split at blanks such as the no-break space.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = entry.name.split(whiteSpace, Qt::SkipEmptyParts);
    keypadWords.reserve(words.size());
    for (const QString& word : words)
        keypadWords.append(t9(word));
    this->alsoIn.reserve(alsoIn.size());
    for (const QString& text : alsoIn)
        this->alsoIn.append(text.toLower());
}

// A digit query may sit anywhere in the number but must start a keypad word: Anna Smith has the
// words 2662 and 76484, so 764 finds her, and 648 does not unless her number or another text
// contains it.
bool DirectorySearchForms::matches(const DirectoryQuery& query) const
{
    const QString& q = query.text;
    if (q.isEmpty() || name.contains(q) || subtitle.contains(q))
        return true;
    const QString& n = query.digits;
    if (!n.isEmpty()) {
        if (key.contains(n))
            return true;
        if (std::any_of(keypadWords.cbegin(), keypadWords.cend(), [&n](const QString& word) { return word.startsWith(n); }))
            return true;
    }
    return std::any_of(alsoIn.cbegin(), alsoIn.cend(), [&q](const QString& text) { return text.contains(q); });
}

} // namespace quorvex
