#pragma once

#include <QCoroTask>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace quorvex {

class Keychain;

// Values that must not sit in the plain preferences (the saved user with its tokens,
// the SIP accounts, the biometric sign-in credentials). They go to the platform keychain;
// when it fails, for the rest of the run, to an encrypted vault kept in the preferences.
// Static operations on the UI thread; none raises.
class SecureStore {
public:
    static QCoro::Task<std::optional<QString>> read(QString key);
    static QCoro::Task<void> write(QString key, QString value);
    // `delete` of the store.
    static QCoro::Task<void> remove(QString key);
    static QCoro::Task<void> migrateFromPreferences(QSettings* preferences);

    // The preference key of a key's vault entry.
    static QString vaultEntryKey(const QString& key);
    // The owner-only file that holds the vault's encryption key.
    static QString vaultKeyFilePath();
    static bool keychainUnavailable();

    // Tests: the keychain to use (nothing: the platform's), and a fresh process state
    // (memory, the unavailable flag and the cached vault key forgotten).
    static void setKeychainForTesting(std::shared_ptr<Keychain> keychain);
    static void resetForTesting();

private:
    static void _markUnavailable(const QString& error);
    static std::optional<QString> _readFallback(const QString& key);
    static void _writeFallback(const QString& key, const QString& value);
    static void _deleteFallback(const QString& key);
    static std::optional<QString> _encodeFallback(const QString& key, const QString& value);
    static std::optional<QString> _decodeFallback(const QString& key, const QString& text);
};

} // namespace quorvex
