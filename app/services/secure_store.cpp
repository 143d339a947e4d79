// Stand-in until the keychain-backed store lands: memory only.
#include "services/secure_store.h"

#include <QHash>

namespace quorvex {

namespace {
QHash<QString, QString>& memory()
{
    static QHash<QString, QString> m;
    return m;
}
} // namespace

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    auto it = memory().constFind(key);
    if (it == memory().constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> SecureStore::write(QString key, QString value)
{
    memory().insert(key, value);
    co_return;
}

QCoro::Task<void> SecureStore::remove(QString key)
{
    memory().remove(key);
    co_return;
}

QCoro::Task<void> SecureStore::migrateFromPreferences(QSettings*)
{
    co_return;
}

} // namespace quorvex
