/*
 * Keeps a private CA and a server certificate signed by it, each with its key, as PEM files in one
 * directory. ensureSelfSignedTls() loads what is there and makes a new pair wherever a check
 * fails, settling the CA first because the server certificate is verified against it. The read
 * helpers answer an absent or unreadable file with null, which counts as a failed check; write
 * errors leave through fail() as exceptions.
 */
#include "tls.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tillwise {

namespace {

namespace fs = std::filesystem;

struct KeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CertFree
{
    void operator()(X509 *x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

constexpr long kDay = 24 * 3600;

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error("TLS setup: " + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    if (!key)
        fail("cannot generate a key");
    return key;
}

void addExtension(X509 *cert, X509V3_CTX *ctx, int nid, const char *value)
{
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    // X509_add_ext stores a copy at the end of the list (-1), so `ext` is still ours to free.
    if (!ext || !X509_add_ext(cert, ext, -1))
        fail("cannot add a certificate extension");
    X509_EXTENSION_free(ext);
}

// A null `issuer` makes a self-signed CA, otherwise a server certificate signed with `issuerKey`.
// Order matters: the subject name and public key must be set before the issuer name and key
// identifiers derived from them, and signing comes last because the signature covers everything
// else.
Cert makeCert(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey, long days)
{
    Cert cert(X509_new());
    X509 *x = cert.get();
    // The field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(x, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f; // keep it positive
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), days * kDay);
    X509_set_pubkey(x, key);
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Tillwise POS"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
    // "hash" digests the public key set above. The CA needs this identifier too, because
    // "keyid:always" in the server branch copies it from the issuer and fails without it.
    addExtension(x, &ctx, NID_subject_key_identifier, "hash");
    if (!issuer) {
        // pathlen:0 lets this CA sign end certificates but no further CA below it.
        addExtension(x, &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(x, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(x, &ctx, NID_authority_key_identifier, "keyid:always");
        addExtension(x, &ctx, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(x, &ctx, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(x, &ctx, NID_ext_key_usage, "serverAuth");
        addExtension(x, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    }
    if (!X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()))
        fail("cannot sign a certificate");
    return cert;
}

/// Private keys are created with mode 0600 from the start, never readable by others even briefly.
FILE *openForWrite(const fs::path &path, bool secret)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, secret ? 0600 : 0644);
    if (fd < 0)
        fail("cannot write " + path.string());
    FILE *f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        fail("cannot write " + path.string());
    }
    return f;
}

void writeCert(const fs::path &path, X509 *cert)
{
    FILE *f = openForWrite(path, false);
    const bool ok = PEM_write_X509(f, cert);
    // fclose() stands first so that it runs even after a failed PEM write; its own result counts
    // because buffered data may reach the disk only then.
    if (std::fclose(f) != 0 || !ok)
        fail("cannot write " + path.string());
}

void writeKey(const fs::path &path, EVP_PKEY *key)
{
    FILE *f = openForWrite(path, true);
    const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (std::fclose(f) != 0 || !ok)
        fail("cannot write " + path.string());
}

Cert readCert(const fs::path &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return nullptr;
    Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return cert;
}

Key readKey(const fs::path &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return nullptr;
    Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return key;
}

// X509_cmp_time gives 1 if the expiry lies after the given moment, -1 if not and 0 on error, so an
// unreadable expiry counts as expiring. With the 30-day margin, an 825-day server certificate is
// replaced by the first call after about day 795.
bool validForAMonth(X509 *cert)
{
    time_t inAMonth = time(nullptr) + 30 * kDay;
    return X509_cmp_time(X509_get0_notAfter(cert), &inAMonth) > 0;
}

} // namespace

TlsFiles ensureSelfSignedTls(const std::string &dirName)
{
    const fs::path dir(dirName);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        fail("cannot create " + dir.string() + ": " + ec.message());
    const TlsFiles files{(dir / "ca.pem").string(), (dir / "server.pem").string(),
                         (dir / "server-key.pem").string()};
    const fs::path caKeyPath = dir / "ca-key.pem";

    Cert ca = readCert(files.caCert);
    Key caKey = readKey(caKeyPath);
    if (!ca || !caKey || !X509_check_private_key(ca.get(), caKey.get()) ||
        !validForAMonth(ca.get())) {
        caKey = newKey();
        ca = makeCert(caKey.get(), "Tillwise POS local CA", nullptr, nullptr, 3650);
        // Key before certificate: if the run stops between the two writes, the next one finds a
        // certificate that is absent or does not fit the key, and makes the pair again.
        writeKey(caKeyPath, caKey.get());
        writeCert(files.caCert, ca.get());
        // A failed removal may be ignored: the old certificate does not verify against the new CA
        // key and is replaced below.
        fs::remove(files.serverCert, ec); // issued by a CA that is gone
    }

    Cert server = readCert(files.serverCert);
    Key serverKey = readKey(files.serverKey);
    const bool reusable =
        server && serverKey && X509_check_private_key(server.get(), serverKey.get()) &&
        X509_verify(server.get(), X509_get0_pubkey(ca.get())) == 1 && validForAMonth(server.get());
    if (!reusable) {
        serverKey = newKey();
        server = makeCert(serverKey.get(), "localhost", ca.get(), caKey.get(), 825);
        writeKey(files.serverKey, serverKey.get());
        writeCert(files.serverCert, server.get());
    }
    return files;
}

} // namespace tillwise
