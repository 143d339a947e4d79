#pragma once

// The keychain (qtkeychain) and the vault's cipher (OpenSSL's libcrypto) live in a module of
// their own, libQuorvexKeychain, which the program loads at the first use of the secure
// store instead of at start: neither library stands before the first frame. Loading runs on
// a worker thread when the keychain asks for it, so the UI thread does not wait for it
// either. Everything App asks of the module goes through this one table.

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace quorvex {

class Keychain;

// What the module gives; a new entry goes at the end and raises kVersion.
struct KeychainModuleApi {
    static constexpr int kVersion = 1;
    int version = kVersion;
    // The platform's keychain through qtkeychain (Secret Service on Linux).
    std::shared_ptr<Keychain> (*keychain)() = nullptr;
    // `size` bytes from the system's random generator; nothing when it fails.
    std::optional<QByteArray> (*randomBytes)(int size) = nullptr;
    // AES-256-GCM under `key` with `associated` bound in: nonce || ciphertext || tag.
    std::optional<QByteArray> (*seal)(const QByteArray& key, const QByteArray& associated,
                                      const QByteArray& plain) = nullptr;
    // The plain text of what `seal` gave, or nothing when it does not open.
    std::optional<QByteArray> (*unseal)(const QByteArray& key, const QByteArray& associated,
                                        const QByteArray& sealed) = nullptr;
};

namespace KeychainModule {

// The module's table, loaded on the first call (from any thread); nullptr when the module
// cannot be loaded (its absence is logged once).
const KeychainModuleApi* api();
// The same, loaded on a worker thread while the caller's thread goes on.
QCoro::Task<const KeychainModuleApi*> whenLoaded();

} // namespace KeychainModule

// The module's own parts (in libQuorvexKeychain, not App).
std::shared_ptr<Keychain> newQtKeychain();
namespace vault_cipher {
std::optional<QByteArray> randomBytes(int size);
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& associated, const QByteArray& plain);
std::optional<QByteArray> unseal(const QByteArray& key, const QByteArray& associated, const QByteArray& sealed);
} // namespace vault_cipher

} // namespace quorvex

// The module's one exported function.
extern "C" const quorvex::KeychainModuleApi* quorvexKeychainModule();
