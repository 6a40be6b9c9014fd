#pragma once
// The signed-in account's token pair between runs: `tokens.enc` in the
// application directory, the 12-byte nonce followed by the AES-256-GCM
// sealing (tag last, no associated data) of the pair's compact JSON, under
// the installation key (encryption_key.hpp). Nothing is kept in memory:
// every call reads the key and the file afresh, so what one caller wrote is
// what the next one reads.
//
// Errors are texts, the operating system's or the reader's description after
// the colon:
// - read: "Failed to read tokens: {}", "Invalid token file format" (under 12
//   bytes; the key is not touched), "Failed to create cipher: {}",
//   "Decryption failed (file may be corrupted): {}", "Failed to parse tokens:
//   {}", or a key error. A read never changes, repairs or deletes the file.
// - write: a key error, "Failed to create cipher: {}", "Encryption failed:
//   {}", "Failed to create directory: {}", "Failed to persist tokens: {}". The
//   file is replaced whole (atomic write, 0600 from the start): a reader sees
//   the old pair or the new one, and a failed write leaves the old file.
// - remove: "Failed to delete tokens: {}"; a missing file is success. The key
//   file is left alone.
// Threads: any; no lock here (the account state serialises the writers that
// matter). Blocking file work.

#include <filesystem>
#include <optional>
#include <string_view>

#include "auth/auth_tokens.hpp"
#include "infra/paths.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

inline constexpr std::string_view TOKEN_FILE_NAME = "tokens.enc";

// nullopt when `tokens.enc` does not exist (signed out).
TextResult<std::optional<AuthTokens>> read_stored_tokens(
    const std::filesystem::path& app_dir = paths::app_data_dir());

// The stored access token; none when nothing is stored or the store cannot be read.
std::optional<SecretText> stored_access_token(const std::filesystem::path& app_dir);

TextResult<void> write_stored_tokens(const AuthTokens& tokens,
                                     const std::filesystem::path& app_dir = paths::app_data_dir());

TextResult<void> remove_stored_tokens(const std::filesystem::path& app_dir = paths::app_data_dir());

}  // namespace tolvane::auth
