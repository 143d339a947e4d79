/*
 * Builds a throwaway P-256 key and a certificate signed with it, then writes both through one
 * memory BIO into a single PEM string, certificate first. If creating, signing or writing them
 * fails, the caller gets an empty string.
 */
#include "support/dtls_certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace quorvex::testing {

namespace {

template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const { Free(p); }
};

} // namespace

QString makeDtlsCertificate()
{
    std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, Deleter<X509_free>> cert(X509_new());
    if (!key || !cert)
        return {};
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // 60 * 60 * 24 * 30 is 2,592,000 seconds: it expires 30 days from now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("quorvex-test"), -1, -1, 0);
    // Issuer equal to subject makes it self-signed; both must be set before signing, which covers
    // them.
    X509_set_issuer_name(cert.get(), name);
    if (!X509_sign(cert.get(), key.get(), EVP_sha256()))
        return {};
    std::unique_ptr<BIO, Deleter<BIO_free>> out(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_X509(out.get(), cert.get())
        || !PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    // `data` points into the BIO's buffer, so the text is copied before `out` frees it.
    return QString::fromLatin1(data, int(size));
}

} // namespace quorvex::testing
