#pragma once

// The Me tab's and the account-security sheets' rules without state: the profile card's
// texts, the package sentence, the device icon, the password rules and the fixed choices.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>

namespace quorvex {

class SettingsRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The avatar's capital: the first character of the first word of the trimmed name; "?" when none.
    Q_INVOKABLE static QString avatarLetter(const QString& name);
    // "Super admin", "Admin" or "Agent" (every other role, "reseller_admin" included).
    Q_INVOKABLE static QString roleLabel(const QString& role);
    // "Ext 1002 · Online", "Ext 1002 · Offline" or "No extension".
    Q_INVOKABLE static QString phoneStatusText(const QString& extension, bool registered);
    Q_INVOKABLE static QString forwardingSubtitle(const QString& forwardTo);
    // "8 of 10 extensions used", with the upgrade sentence near the limit; "8 extensions" without a maximum.
    Q_INVOKABLE static QString packageLine(qint64 used, const QVariant& maxExtensions, bool nearLimit);
    Q_INVOKABLE static QString packageBarLabel(qint64 used, const QVariant& maxExtensions);

    // "phone", "laptop" or "devices", from the platform text.
    Q_INVOKABLE static QString platformIcon(const QString& platform);

    // The four rules of a new password, in order: {"label", "met"} each.
    Q_INVOKABLE static QVariantList passwordRules(const QString& next, const QString& confirmation);
    Q_INVOKABLE static bool passwordRulesMet(const QString& next, const QString& confirmation);

    // One code a line, no line break after the last.
    Q_INVOKABLE static QString backupCodesText(const QStringList& codes);

    // The auto-lock chips: {"label", "minutes"}; the theme segments: {"label", "mode"};
    // the language segments: {"label", "code"}.
    Q_INVOKABLE static QVariantList autoLockChoices();
    Q_INVOKABLE static QVariantList themeChoices();
    Q_INVOKABLE static QVariantList localeChoices();
};

} // namespace quorvex
