// The keychain module's side of the table in platform/keychain_module.h.
#include "platform/keychain_module.h"

#include "platform/keychain.h"

namespace quorvex {

namespace {

const KeychainModuleApi kTable = [] {
    KeychainModuleApi t;
    t.keychain = &newQtKeychain;
    t.randomBytes = &vault_cipher::randomBytes;
    t.seal = &vault_cipher::seal;
    t.unseal = &vault_cipher::unseal;
    return t;
}();

} // namespace

} // namespace quorvex

extern "C" Q_DECL_EXPORT const quorvex::KeychainModuleApi* quorvexKeychainModule() { return &quorvex::kTable; }
