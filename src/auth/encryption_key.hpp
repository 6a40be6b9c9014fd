#pragma once
// The installation's one 32-byte AES-256 key, in `.key` in the application
// directory: drawn from the random source on first use, written 0600 from
// the first moment, and never changed, rotated or deleted afterwards. The
// token file and the encrypted stores of chat and web search all seal under
// it, so every caller must get the same bytes.
//
// Errors (texts, with the operating system's description after the colon):
// "Failed to read encryption key: {}", "Invalid key size" (a file of any
// length but 32, which is never replaced), "Failed to create app directory:
// {}", "Failed to create key file: {}". The first creation yields one key
// for every caller: creation is serialised within the process, and the file
// is created only if absent, so a second process that loses the race reads
// the winner's key back. Logs KEY_GENERATED when it creates the key.
// Threads: any; blocking file work.

#include <filesystem>

#include "auth/secret_text.hpp"
#include "infra/paths.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

inline constexpr std::string_view KEY_FILE_NAME = ".key";

TextResult<SecretText> get_or_create_encryption_key(
    const std::filesystem::path& app_dir = paths::app_data_dir());

}  // namespace tolvane::auth
