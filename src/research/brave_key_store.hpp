#pragma once
// The web search key between runs: `brave_api_key.enc` in the application
// directory, the 12-byte nonce followed by the AES-256-GCM sealing (tag last,
// no associated data) of the trimmed key, under the installation key
// (auth/encryption_key.hpp). Read afresh on every call; nothing is cached.
//
// Errors are texts, the operating system's or the cipher's description after
// the colon:
// - load: "failed to read API key: {}", "corrupted API key file" (12 bytes or
//   fewer), an installation key error unchanged, "cipher init failed: {}",
//   "decryption failed: {}", "invalid UTF-8 in API key: {}". A file that
//   cannot be read is reported, never repaired or deleted.
// - save: an installation key error unchanged, "cipher init failed: {}",
//   "encryption failed: {}", "failed to write API key: {}"; a blank key
//   removes the file ("failed to delete API key: {}"; a missing file is
//   success). The file is replaced whole (atomic write, 0600 from the start):
//   a reader sees the old key or the new one, and a failed write leaves the
//   old file.
// The key itself is a SecretText and never reaches a log or an error text.
// Threads: any; concurrent saves race and the last rename wins. Blocking
// file work.

#include <filesystem>
#include <optional>
#include <string_view>

#include "auth/secret_text.hpp"
#include "infra/paths.hpp"
#include "infra/result.hpp"

namespace tolvane::research {

inline constexpr std::string_view BRAVE_KEY_FILE_NAME = "brave_api_key.enc";

// nullopt when the key file does not exist (its metadata cannot be read).
TextResult<std::optional<auth::SecretText>> load_brave_api_key(
    const std::filesystem::path& app_dir = paths::app_data_dir());

// Stores the key trimmed of surrounding white space; a blank key removes it.
TextResult<void> save_brave_api_key(const auth::SecretText& key,
                                    const std::filesystem::path& app_dir = paths::app_data_dir());

// Whether a readable key is stored: false without a key file, the reader's
// error when the file is there but cannot be read.
TextResult<bool> brave_api_key_status(const std::filesystem::path& app_dir = paths::app_data_dir());

}  // namespace tolvane::research
