#pragma once

// The dashboard's texts (fixed rules, no state): the greeting by the hour and the user's
// first name, a count with its noun, and the summary of what is waiting.

#include <QObject>
#include <QString>
#include <QTime>
#include <QtQmlIntegration>

namespace quorvex {

class DashboardRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The dashboard lists this many of the newest calls.
    static constexpr int kRecentShown = 8;

    // "Good morning" (0 to 11), "Good afternoon" (12 to 16), "Good evening" (17 to 23),
    // followed by ", <first word of the name>" when the trimmed name has one.
    static QString greeting(const QTime& time, const QString& name);
    // "<count> <noun>", the noun with "s" unless the count is exactly 1.
    static QString count(int count, const QString& noun);
    // The waiting items joined by " · ", or "You're all caught up" when none.
    static QString summary(int missedCalls, int newVoicemails, int newMessages);
    // "Your calls go to <target>".
    static QString forwardNotice(const QString& forwardTo);
};

} // namespace quorvex
