#pragma once

#include <QCoroTask>
#include <QSettings>
#include <QString>

#include <optional>

namespace quorvex {

// Values that must not sit in the plain preferences (the saved user with its tokens,
// the SIP accounts, the biometric sign-in credentials). Static operations; none raises.
class SecureStore {
public:
    static QCoro::Task<std::optional<QString>> read(QString key);
    static QCoro::Task<void> write(QString key, QString value);
    // `delete` of the store.
    static QCoro::Task<void> remove(QString key);
    static QCoro::Task<void> migrateFromPreferences(QSettings* preferences);
};

} // namespace quorvex
