/*
 * Keeps the provider list as one encrypted JSON file in the application folder. Storing serialises
 * the list, seals it with the folder's key and replaces the file; loading looks whether the file
 * exists, reads it together with the key and passes both to decrypt_providers. The lenient loader
 * turns a store that does not decrypt or parse into an empty list for display. The strict loader
 * reports it as an error, so that a caller about to write the list back stops instead of
 * overwriting records it could not read.
 */
#include "model_providers/provider_store.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <cerrno>
#include <optional>
#include <string>

#include "auth/encryption_key.hpp"
#include "auth/private_dir.hpp"
#include "infra/atomic_write.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/file_bytes.hpp"
#include "infra/io_error.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::model_providers {
namespace {

namespace fs = std::filesystem;
using Providers = std::vector<chat::ModelProvider>;

// A handful of records is a few kilobytes; this keeps a stray huge file from filling memory.
constexpr std::size_t PROVIDERS_FILE_READ_LIMIT = std::size_t{1} << 20;

// How the file stands before it is read: absent, present, or unknowable.
enum class Presence { Absent, Present, Unknown };

// error is set exactly when presence is Unknown, which is why the strict loader can dereference it
// without a test.
struct FileState {
    Presence presence;
    std::optional<IoError> error;  // when Unknown
};

FileState file_state(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return {Presence::Present, std::nullopt};
    // Just ENOENT counts as absent. A denied permission, for example, must not look like a first
    // start, or the strict loader would return an empty list for a store that may exist.
    if (errno == ENOENT) return {Presence::Absent, std::nullopt};
    return {Presence::Unknown, IoError::from_errno()};
}

// The file's bytes and the key, ready for decrypt_providers.
struct SealedStore {
    std::string file;
    auth::SecretText key;
};

TextResult<SealedStore> read_sealed(const fs::path& app_dir) {
    // The file is read before the key is requested, so a failed read returns without creating a
    // key. The file can also vanish after file_state saw it, and that shows up as this read's
    // error.
    auto file = read_file_bytes(app_dir / PROVIDERS_FILE_NAME, PROVIDERS_FILE_READ_LIMIT);
    if (!file) return std::unexpected("failed to read providers: " + file.error().message());
    auth::SecretText key = TRY(auth::get_or_create_encryption_key(app_dir));
    return SealedStore{std::move(*file), std::move(key)};
}

std::string strict_failure(std::string_view reason) {
    // fmt::runtime skips the compile-time check of the pattern, so a malformed STRICT_LOAD_FAILURE
    // would throw here when a load fails.
    return fmt::format(fmt::runtime(STRICT_LOAD_FAILURE), reason);
}

}  // namespace

TextResult<Providers> decrypt_providers(std::string_view file, std::string_view key) {
    // The nonce stands at the front of the file, so a file no longer than the nonce holds no
    // sealed data.
    if (file.size() <= crypto::AES_GCM_NONCE_SIZE) return std::unexpected("file is truncated");
    auto plaintext = crypto::open_nonce_prefixed(key, file);
    if (!plaintext) {
        // A setup error concerns the cipher itself and says nothing about the file, so it gets its
        // own sentence; other failures are put down to the key.
        if (plaintext.error() == crypto::CipherError::Setup) {
            return std::unexpected("cipher init failed: " +
                                   crypto::cipher_error_text(plaintext.error()));
        }
        return std::unexpected("decryption failed (wrong or regenerated encryption key?)");
    }
    // AES-GCM has authenticated the text by now, so a failure here points to the form of the
    // records and not to a wrong key.
    auto providers = json::from_text<Providers>(*plaintext);
    if (!providers) return std::unexpected("parse failed: " + providers.error().display());
    return std::move(*providers);
}

TextResult<Providers> load_model_providers(const fs::path& app_dir) {
    // Unknown is treated like Absent here, so a store that cannot be examined lists as empty. An
    // error from read_sealed below is still returned to the caller.
    if (file_state(app_dir / PROVIDERS_FILE_NAME).presence != Presence::Present) return Providers{};
    const SealedStore sealed = TRY(read_sealed(app_dir));
    auto providers = decrypt_providers(sealed.file, sealed.key.reveal());
    if (!providers) {
        log::write(log::Level::Warn, "providers",
                   "could not read model_providers.enc; treating as empty for display",
                   {{"error", providers.error()}});
        return Providers{};
    }
    return providers;
}

TextResult<Providers> load_model_providers_strict(const fs::path& app_dir) {
    const FileState state = file_state(app_dir / PROVIDERS_FILE_NAME);
    // A missing file is a valid empty list, which is what lets the first provider be saved.
    if (state.presence == Presence::Absent) return Providers{};
    if (state.presence == Presence::Unknown) {
        return std::unexpected(
            strict_failure("failed to read providers: " + state.error->message()));
    }
    const SealedStore sealed = TRY(read_sealed(app_dir));
    auto providers = decrypt_providers(sealed.file, sealed.key.reveal());
    if (!providers) return std::unexpected(strict_failure(providers.error()));
    return providers;
}

TextResult<void> store_model_providers(const Providers& providers, const fs::path& app_dir) {
    const auth::SecretText key = TRY(auth::get_or_create_encryption_key(app_dir));
    // Sealing needs a new nonce on each write, because AES-GCM loses its protection when a nonce
    // is used twice with the same key.
    auto sealed = crypto::seal_with_fresh_nonce(key.reveal(), json::to_text(providers));
    if (!sealed) {
        if (sealed.error() == crypto::CipherError::Setup) {
            return std::unexpected("cipher init failed: " +
                                   crypto::cipher_error_text(sealed.error()));
        }
        return std::unexpected("encryption failed: " + crypto::cipher_error_text(sealed.error()));
    }
    // A folder that cannot be made shows up as the write's own failure below.
    (void)auth::ensure_private_dir(app_dir);
    // The atomic replacement leaves either the old list or the new one in place if the write is
    // interrupted, not a half-written file that would no longer decrypt.
    auto written = write_file_atomically(app_dir / PROVIDERS_FILE_NAME, *sealed, IfExists::Replace,
                                         system_clock(), FileAccess::OwnerOnly);
    if (!written) {
        return std::unexpected("failed to write providers: " + written.error().io_text());
    }
    return {};
}

}  // namespace tolvane::model_providers
