// The secure store's vault cipher over OpenSSL (in the keychain module).
#include "platform/keychain_module.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace quorvex::vault_cipher {

namespace {

// A sealed value is nonce, ciphertext, tag in that order, and unseal() cuts it by these two sizes.
// Changing either makes values already stored unreadable. A 5-byte text seals to 12 + 5 + 16 = 33
// bytes.
constexpr int kNonceBytes = 12; // GCM's standard nonce
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
// The writable overload goes through data(), which detaches a shared array, so OpenSSL writes into
// this array's own buffer.
unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

} // namespace

std::optional<QByteArray> randomBytes(int size)
{
    QByteArray random(size, '\0');
    if (RAND_bytes(bytes(random), size) != 1)
        return std::nullopt;
    return random;
}

// The entry key is bound in as associated data, so a sealed value moved to another entry
// does not open.
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& associated, const QByteArray& plain)
{
    // A fresh nonce for each call: GCM loses its protection when a nonce repeats under the same
    // key.
    const std::optional<QByteArray> nonce = randomBytes(kNonceBytes);
    if (!nonce)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(kTagBytes, '\0');
    int len = 0;
    int finalLen = 0;
    // The order matters: cipher first, then the nonce length, then key and nonce, which are read
    // with those settings. The key is passed as a bare pointer, so it must hold the 32 bytes
    // AES-256 reads. The update with a null output takes the associated data and has to come
    // before the text. GCM adds no padding, so the ciphertext is as long as the text.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(*nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(associated), int(associated.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(cipher), &len, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + len, &finalLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        return std::nullopt;
    return *nonce + cipher + tag;
}

std::optional<QByteArray> unseal(const QByteArray& key, const QByteArray& associated, const QByteArray& sealed)
{
    // 28 bytes is the least possible, and exactly 28 is a sealed empty text. The check also keeps
    // the middle part's length from going negative.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const QByteArray nonce = sealed.left(kNonceBytes);
    const QByteArray cipher = sealed.mid(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    QByteArray plain(cipher.size(), '\0');
    int len = 0;
    int finalLen = 0;
    // The update already fills `plain`, but those bytes are unproven until the final call has
    // compared the tag, so the tag is set before it and nothing is returned when it fails. A wrong
    // key, other associated data or a changed byte all end there.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(associated), int(associated.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(cipher), int(cipher.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + len, &finalLen) != 1)
        return std::nullopt;
    return plain;
}

} // namespace quorvex::vault_cipher
