#pragma once

#include <string>
#include <string_view>

namespace tillwise {

/// Must run once before any other function here; false when libsodium cannot start.
bool initCrypto();

/// An Argon2id hash string carrying its own salt and cost, as libsodium writes it.
std::string hashPassword(const std::string &password);
bool verifyPassword(const std::string &hash, const std::string &password);

/// A fresh auth key: 32 random bytes, hex encoded.
std::string newToken();

/// SHA-256 of `data`, hex encoded.
std::string sha256Hex(std::string_view data);

/// The database keeps only this digest of an auth key, so a copied database file does not hand
/// out working keys.
std::string tokenDigest(const std::string &token);

/// The till's password field holds at most 10 characters, so a password must fit it.
inline constexpr size_t kPasswordMinLength = 8;
inline constexpr size_t kPasswordMaxLength = 10;

/// Why a new password is refused, or empty when it is acceptable.
std::string passwordProblem(const std::string &password);

/// A password for a first run when none was configured: 10 characters without look-alikes.
std::string randomPassword();

} // namespace tillwise
