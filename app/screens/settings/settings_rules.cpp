/*
 * Turns plain values into the texts, icon names and choice lists that the settings page and its
 * sheets show. Nothing is stored, so a result depends on the arguments alone. Two functions lean
 * on a sibling: the password verdict is read from the same list the user sees, and the bar label
 * is the package sentence without its upgrade hint.
 */
#include "screens/settings/settings_rules.h"

#include <QRegularExpression>

namespace quorvex {

namespace {

// The value's key differs from list to list ("minutes", "mode", "code"), so whoever reads a choice
// must use the key of that list; "label" is common to them.
QVariantMap choice(const char* key, const QVariant& value, const QString& label)
{
    return {{QStringLiteral("label"), label}, {QString::fromLatin1(key), value}};
}

// Letters outside a-z and A-Z do not count: "é" alone leaves the rule unmet.
bool hasAsciiLetter(const QString& text)
{
    for (const QChar c : text)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    return false;
}

bool hasDigit(const QString& text)
{
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    return false;
}

} // namespace

QString SettingsRules::avatarLetter(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A name of blanks only gives an empty list here, not one empty word, so the test below must
    // come before `first()`. "  ana lee" gives "A".
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    return words.first().left(1).toUpper();
}

QString SettingsRules::roleLabel(const QString& role)
{
    if (role == QLatin1String("super_admin"))
        return QStringLiteral("Super admin");
    if (role == QLatin1String("tenant_admin"))
        return QStringLiteral("Admin");
    return QStringLiteral("Agent");
}

QString SettingsRules::phoneStatusText(const QString& extension, bool registered)
{
    // A missing extension wins over `registered`, so "Online" is not shown without a number beside
    // it.
    if (extension.isEmpty())
        return QStringLiteral("No extension");
    return QStringLiteral("Ext ") + extension + QStringLiteral(" · ")
        + (registered ? QStringLiteral("Online") : QStringLiteral("Offline"));
}

QString SettingsRules::forwardingSubtitle(const QString& forwardTo)
{
    if (forwardTo.isEmpty())
        return QStringLiteral("Off");
    return QStringLiteral("All calls go to ") + forwardTo;
}

QString SettingsRules::packageLine(qint64 used, const QVariant& maxExtensions, bool nearLimit)
{
    // Without this test a missing maximum would convert to 0 and read "8 of 0 extensions used".
    if (!maxExtensions.isValid() || maxExtensions.isNull())
        return QString::number(used) + QStringLiteral(" extensions");
    QString line = QString::number(used) + QStringLiteral(" of ") + QString::number(maxExtensions.toLongLong())
        + QStringLiteral(" extensions used");
    // The caller decides what counts as near: 9, 10 and true give "9 of 10 extensions used.
    // Upgrade to add more people."
    if (nearLimit)
        line += QStringLiteral(". Upgrade to add more people.");
    return line;
}

QString SettingsRules::packageBarLabel(qint64 used, const QVariant& maxExtensions)
{
    return packageLine(used, maxExtensions, false);
}

QString SettingsRules::platformIcon(const QString& platform)
{
    // Lower case first, so that "iOS" and "Windows" match the lower-case fragments below.
    const QString p = platform.toLower();
    if (p.contains(QLatin1String("ios")) || p.contains(QLatin1String("android")))
        return QStringLiteral("smartphone");
    if (p.contains(QLatin1String("mac")) || p.contains(QLatin1String("win")) || p.contains(QLatin1String("linux")))
        return QStringLiteral("laptop");
    return QStringLiteral("devices");
}

QVariantList SettingsRules::passwordRules(const QString& next, const QString& confirmation)
{
    const auto rule = [](const QString& label, bool met) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("met"), met}};
    };
    // "Matches" also asks for a non-empty password, otherwise two untouched fields would show as
    // met. "abcdefgh12" typed twice meets all four: 8 letters and 2 digits make exactly 10.
    return {rule(QStringLiteral("10+ chars"), next.size() >= 10),
            rule(QStringLiteral("Letters"), hasAsciiLetter(next)),
            rule(QStringLiteral("Numbers"), hasDigit(next)),
            rule(QStringLiteral("Matches"), !next.isEmpty() && next == confirmation)};
}

bool SettingsRules::passwordRulesMet(const QString& next, const QString& confirmation)
{
    // Going through the list keeps the verdict and the displayed rules in step: a rule added there
    // also blocks the submit.
    for (const QVariant& rule : passwordRules(next, confirmation))
        if (!rule.toMap().value(QStringLiteral("met")).toBool())
            return false;
    return true;
}

QString SettingsRules::backupCodesText(const QStringList& codes) { return codes.join(QLatin1Char('\n')); }

QVariantList SettingsRules::autoLockChoices()
{
    // Off is stored as 0 minutes, not as a missing value.
    return {choice("minutes", 0, QStringLiteral("Off")), choice("minutes", 1, QStringLiteral("1 min")),
            choice("minutes", 5, QStringLiteral("5 min")), choice("minutes", 15, QStringLiteral("15 min"))};
}

QVariantList SettingsRules::themeChoices()
{
    return {choice("mode", QStringLiteral("system"), QStringLiteral("Auto")),
            choice("mode", QStringLiteral("light"), QStringLiteral("Light")),
            choice("mode", QStringLiteral("dark"), QStringLiteral("Dark"))};
}

QVariantList SettingsRules::localeChoices()
{
    return {choice("code", QStringLiteral("en"), QStringLiteral("English")),
            choice("code", QStringLiteral("ur"), QStringLiteral("اردو")),
            choice("code", QStringLiteral("ar"), QStringLiteral("العربية"))};
}

} // namespace quorvex
