#include "services/secure_store.h"

#include "platform/keychain.h"
#include "platform/keychain_module.h"
#include "services/preferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>

#include <array>

namespace quorvex {

namespace {

const QString kVaultPrefix = QStringLiteral("_quorvex_vault_v1_");
// Stored under these plain preference keys by earlier versions of the app.
constexpr std::array kLegacyPlainKeys = {"quorvex_user", "quorvex_sip_profiles", "quorvex_biometric_creds"};

constexpr int kKeyBytes = 32; // AES-256

struct StoreState {
    QHash<QString, QString> memory;
    bool keychainUnavailable = false;
    std::shared_ptr<Keychain> keychain;
    QByteArray vaultKey; // cached after the first load; empty until then
};

StoreState& state()
{
    static StoreState s;
    return s;
}

Keychain& keychain()
{
    auto& s = state();
    if (!s.keychain)
        s.keychain = Keychain::platformDefault();
    return *s.keychain;
}

const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The vault's key: a random 256-bit key in its own owner-only file in the app's data
// folder, never in the preferences. Created only when `create` (on a vault write).
std::optional<QByteArray> vaultKey(bool create)
{
    auto& s = state();
    if (!s.vaultKey.isEmpty())
        return s.vaultKey;

    const QString path = SecureStore::vaultKeyFilePath();
    if (QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt; // unreadable now: never overwrite a key that may still be good
        const QByteArray key = file.readAll();
        file.close();
        if (key.size() == kKeyBytes) {
            QFile::setPermissions(path, ownerOnly);
            s.vaultKey = key;
            return key;
        }
        if (!create)
            return std::nullopt;
        // A damaged key opens nothing; replace it so the vault works again.
        QFile::remove(path);
    } else if (!create) {
        return std::nullopt;
    }

    // The cipher and the random generator are the keychain module's (libcrypto).
    const KeychainModuleApi* module = KeychainModule::api();
    const std::optional<QByteArray> made = module ? module->randomBytes(kKeyBytes) : std::nullopt;
    if (!made)
        return std::nullopt;
    const QByteArray key = *made;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Created owner-only from the start: no moment in which others could read it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return std::nullopt;
    const bool written = file.write(key) == kKeyBytes && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        return std::nullopt;
    }
    s.vaultKey = key;
    return key;
}

// The vault's AES-256-GCM, with the entry key bound in as associated data (so a sealed value
// moved to another entry does not open). Result: nonce || ciphertext || tag.
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& associated, const QByteArray& plain)
{
    const KeychainModuleApi* module = KeychainModule::api();
    return module ? module->seal(key, associated, plain) : std::nullopt;
}

std::optional<QByteArray> unseal(const QByteArray& key, const QByteArray& associated, const QByteArray& sealed)
{
    const KeychainModuleApi* module = KeychainModule::api();
    return module ? module->unseal(key, associated, sealed) : std::nullopt;
}

} // namespace

QString SecureStore::vaultEntryKey(const QString& key) { return kVaultPrefix + key; }

QString SecureStore::vaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/vault.key");
}

bool SecureStore::keychainUnavailable() { return state().keychainUnavailable; }

void SecureStore::setKeychainForTesting(std::shared_ptr<Keychain> keychain) { state().keychain = std::move(keychain); }

void SecureStore::resetForTesting()
{
    auto& s = state();
    s.memory.clear();
    s.keychainUnavailable = false;
    s.vaultKey.clear();
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    if (state().keychainUnavailable)
        co_return _readFallback(key);

    const Keychain::Result result = co_await keychain().read(key);
    if (result.status == Keychain::Status::Ok) {
        // A vault entry next to a keychain item was written while the keychain was down,
        // after the item (a keychain write removes the vault copy): it is the newer value.
        const std::optional<QString> newer = _readFallback(key);
        if (newer)
            co_return newer;
        co_return result.value;
    }
    if (result.status == Keychain::Status::Failed)
        _markUnavailable(result.error);
    co_return _readFallback(key);
}

QCoro::Task<void> SecureStore::write(QString key, QString value)
{
    if (state().keychainUnavailable) {
        _writeFallback(key, value);
        co_return;
    }
    const Keychain::Result result = co_await keychain().write(key, value);
    if (result.status == Keychain::Status::Failed) {
        _markUnavailable(result.error);
        _writeFallback(key, value);
        co_return;
    }
    _deleteFallback(key);
}

QCoro::Task<void> SecureStore::remove(QString key)
{
    state().memory.remove(key);
    _deleteFallback(key);
    if (state().keychainUnavailable) {
        // Still try: an item left behind would come back at the next start, when the
        // keychain works again. Its failure changes nothing.
        const Keychain::Result ignored = co_await keychain().remove(key);
        Q_UNUSED(ignored);
        co_return;
    }
    const Keychain::Result result = co_await keychain().remove(key);
    if (result.status == Keychain::Status::Failed)
        _markUnavailable(result.error);
}

QCoro::Task<void> SecureStore::migrateFromPreferences(QSettings* preferences)
{
    if (!preferences)
        co_return;
    for (const char* legacyKey : kLegacyPlainKeys) {
        const QString key = QString::fromLatin1(legacyKey);
        if (!preferences->contains(key))
            continue;
        const QString plain = preferences->value(key).toString();
        const std::optional<QString> stored = co_await read(key);
        if (!stored)
            co_await write(key, plain);
        preferences->remove(key);
        preferences->sync();
    }
}

void SecureStore::_markUnavailable(const QString& error)
{
    auto& s = state();
    if (!s.keychainUnavailable)
        qDebug().noquote() << QStringLiteral("SecureStore: platform keychain unavailable (") + error
                                  + QStringLiteral("); using sandboxed vault.");
    s.keychainUnavailable = true;
}

std::optional<QString> SecureStore::_readFallback(const QString& key)
{
    auto& memory = state().memory;
    const auto it = memory.constFind(key);
    if (it != memory.constEnd())
        return *it;
    QSettings& prefs = Preferences::store();
    if (prefs.status() != QSettings::NoError)
        return std::nullopt;
    const std::optional<QString> value = _decodeFallback(key, prefs.value(vaultEntryKey(key)).toString());
    if (value)
        memory.insert(key, *value);
    return value;
}

void SecureStore::_writeFallback(const QString& key, const QString& value)
{
    state().memory.insert(key, value);
    QSettings& prefs = Preferences::store();
    const std::optional<QString> text = _encodeFallback(key, value);
    if (text)
        prefs.setValue(vaultEntryKey(key), *text);
    else
        prefs.remove(vaultEntryKey(key)); // no older value may outlive this one
    Preferences::sync();
}

void SecureStore::_deleteFallback(const QString& key)
{
    state().memory.remove(key);
    QSettings& prefs = Preferences::store();
    if (!prefs.contains(vaultEntryKey(key)))
        return;
    prefs.remove(vaultEntryKey(key));
    Preferences::sync();
}

std::optional<QString> SecureStore::_encodeFallback(const QString& key, const QString& value)
{
    // An empty value keeps an empty text, which reads back as nothing after a restart.
    if (value.isEmpty())
        return QString();
    const std::optional<QByteArray> vault = vaultKey(true);
    if (!vault)
        return std::nullopt;
    const std::optional<QByteArray> sealed = seal(*vault, vaultEntryKey(key).toUtf8(), value.toUtf8());
    if (!sealed)
        return std::nullopt;
    return QString::fromLatin1(sealed->toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> SecureStore::_decodeFallback(const QString& key, const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    const std::optional<QByteArray> vault = vaultKey(false);
    if (!vault)
        return std::nullopt;
    const std::optional<QByteArray> plain = unseal(*vault, vaultEntryKey(key).toUtf8(), decoded.decoded);
    if (!plain)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString value = utf8(*plain);
    if (utf8.hasError())
        return std::nullopt;
    return value;
}

} // namespace quorvex
