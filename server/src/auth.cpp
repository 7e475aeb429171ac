/*
 * Turns passwords and auth keys into their stored forms and draws new random ones, all through
 * libsodium. Passwords get a slow salted hash; auth keys get one plain SHA-256, which is enough
 * because a key is 32 random bytes and cannot be guessed.
 */
#include "auth.h"

#include "text.h"

#include <sodium.h>
#include <stdexcept>

namespace tillwise {

bool initCrypto()
{
    // sodium_init() gives 1 when it has already run, so a second call succeeds too.
    return sodium_init() >= 0;
}

std::string hashPassword(const std::string &password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyPassword(const std::string &hash, const std::string &password)
{
    // Salt and cost are read from the hash itself, so hashes made with other cost settings still
    // verify.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string sha256Hex(std::string_view data)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(data.data()), data.size());
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string tokenDigest(const std::string &token)
{
    return sha256Hex(token);
}

std::string passwordProblem(const std::string &password)
{
    const size_t length = codePoints(password);
    if (length < kPasswordMinLength || length > kPasswordMaxLength)
        return "a cashier password must have 8 to 10 characters (it has " + std::to_string(length) +
               ")";
    // The unsigned type matters: as signed chars, UTF-8 bytes above 0x7f would be negative and
    // refused as below 0x20.
    for (unsigned char c : password) {
        if (c < 0x20 || c == 0x7f)
            return "a cashier password must not hold control characters";
    }
    return {};
}

std::string randomPassword()
{
    static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string password;
    // The minus one keeps the string's closing zero out of the draw.
    for (size_t i = 0; i < kPasswordMaxLength; ++i)
        password += alphabet[randombytes_uniform(sizeof alphabet - 1)];
    return password;
}

} // namespace tillwise
