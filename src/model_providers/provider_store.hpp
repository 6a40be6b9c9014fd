#pragma once
// The registry of chat endpoints the user registered: `model_providers.enc`
// in the application directory, the 12-byte nonce followed by the
// AES-256-GCM sealing (tag last, no associated data) of the list's compact
// JSON, under the installation key (auth/encryption_key.hpp). Nothing is kept
// in memory: every call reads, decrypts and parses the whole file afresh.
//
// A missing file is the empty list, and neither the key nor the file comes
// into being by reading. Errors are the user sentences:
// - decrypt_providers: "file is truncated" (12 bytes or fewer), "cipher init
//   failed: {}", "decryption failed (wrong or regenerated encryption key?)",
//   "parse failed: {}" (the reader's message).
// - both loaders: "failed to read providers: {}" (the OS error) and the key's
//   own errors, unchanged. The lenient loader turns a decrypt_providers error
//   into a WARN on "providers" and the empty list; the strict one into
//   STRICT_LOAD_FAILURE. The strict loader also refuses a file whose metadata
//   cannot be read for any reason but its absence (the lenient one reads that
//   as empty), so a save never replaces a store it could not see.
// - store_model_providers: the key's errors, "cipher init failed: {}",
//   "encryption failed: {}", "failed to write providers: {}". The file is
//   replaced whole through a temporary in the same folder (flushed, renamed,
//   0600 from the start), so a reader sees the old list or the new one and a
//   failed write leaves the old file.
//
// Readers of the list (listing, chat, GPU coordination) take the lenient
// loader; everything that writes the list back takes the strict one.
// Threads: any; no lock (the commands that write run one at a time on the
// interface's command thread). Blocking file work.

#include <filesystem>
#include <string_view>
#include <vector>

#include "chat_records/model_provider.hpp"
#include "infra/paths.hpp"
#include "infra/result.hpp"

namespace tolvane::model_providers {

inline constexpr std::string_view PROVIDERS_FILE_NAME = "model_providers.enc";

// "{}" is the decrypt_providers error, or the metadata error of the file.
inline constexpr std::string_view STRICT_LOAD_FAILURE =
    "Your saved model providers could not be read ({}). To protect the stored API keys, nothing "
    "was changed. If this persists, remove model_providers.enc from the app data folder and "
    "re-add your endpoints.";

TextResult<std::vector<chat::ModelProvider>> load_model_providers(
    const std::filesystem::path& app_dir = paths::app_data_dir());

TextResult<std::vector<chat::ModelProvider>> load_model_providers_strict(
    const std::filesystem::path& app_dir = paths::app_data_dir());

// `file` is the whole content of model_providers.enc; `key` the 32-byte key.
TextResult<std::vector<chat::ModelProvider>> decrypt_providers(std::string_view file,
                                                               std::string_view key);

TextResult<void> store_model_providers(
    const std::vector<chat::ModelProvider>& providers,
    const std::filesystem::path& app_dir = paths::app_data_dir());

}  // namespace tolvane::model_providers
