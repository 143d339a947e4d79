#pragma once

// The root's phase and lock rules, read from the controller's fields.

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class RootPhase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "starting" while booting, "signedOut" without a user, else "workspace".
    Q_INVOKABLE static QString phaseOf(bool booting, bool hasUser);
    // The lock screen stands only over the workspace.
    Q_INVOKABLE static bool isLocked(bool booting, bool hasUser, bool appLocked) { return !booting && hasUser && appLocked; }
    Q_INVOKABLE static bool isRightToLeft(const QString& localeCode);
};

} // namespace quorvex
