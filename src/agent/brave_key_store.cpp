/*
 * Keeps one API key on disk, encrypted with AES-256-GCM under a local key that belongs to the same
 * application folder. The file is the nonce followed directly by the sealed bytes; saving writes
 * that layout and loading splits it at the nonce size, so the two must change together. Saving a
 * blank key deletes the file, and an absent file loads as no key rather than as an error. Failures
 * come back as texts, with the failing step named in front.
 */
#include "agent/brave_key_store.hpp"

#include <string>
#include <system_error>

#include "auth/encryption_key.hpp"
#include "auth/private_dir.hpp"
#include "infra/atomic_write.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/crypto/random_bytes.hpp"
#include "infra/file_bytes.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::agent {
namespace {

namespace fs = std::filesystem;

// A key is a few dozen bytes; this only keeps a stray huge file from filling memory.
constexpr std::size_t KEY_FILE_READ_LIMIT = std::size_t{1} << 16;

std::string cipher_text(crypto::CipherError error) {
    return std::string(crypto::cipher_error_text(error));
}

// Deleting a key that is not there succeeds, so clearing it twice is no error.
TextResult<void> remove_key_file(const fs::path& path) {
    if (!auth::metadata_readable(path)) return {};
    std::error_code error;
    // remove also returns false when the file has vanished since the check above; only a false
    // with an error set is a failure.
    if (!fs::remove(path, error) && error) {
        return std::unexpected("failed to delete API key: " +
                               IoError::from_error_code(error).message());
    }
    return {};
}

}  // namespace

// Has three outcomes: nullopt when there is no key file, the key, or an error when a file exists
// but cannot be read, decrypted or taken as text.
TextResult<std::optional<auth::SecretText>> load_brave_api_key(const fs::path& app_dir) {
    const fs::path path = app_dir / BRAVE_KEY_FILE_NAME;
    if (!auth::metadata_readable(path)) return std::nullopt;

    auto file = read_file_bytes(path, KEY_FILE_READ_LIMIT);
    if (!file) return std::unexpected("failed to read API key: " + file.error().message());
    // A file of exactly the nonce size is refused too, since nothing sealed would follow the
    // nonce.
    if (file->size() <= crypto::AES_GCM_NONCE_SIZE) {
        return std::unexpected("corrupted API key file");
    }
    // Fetched after the checks above, because this call may create the encryption key: a missing
    // or too short file should not cause that.
    const auth::SecretText key = TRY(auth::get_or_create_encryption_key(app_dir));
    const std::string_view bytes = *file;
    auto plaintext =
        crypto::aes256_gcm_open(key.reveal(), bytes.substr(0, crypto::AES_GCM_NONCE_SIZE),
                                bytes.substr(crypto::AES_GCM_NONCE_SIZE));
    if (!plaintext) {
        // Tells a cipher that could not be set up from data that did not open. GCM authenticates
        // what it decrypts, so a changed byte or a different local key ends in the second message,
        // not in a garbled API key.
        if (plaintext.error() == crypto::CipherError::Setup) {
            return std::unexpected("cipher init failed: " + cipher_text(plaintext.error()));
        }
        return std::unexpected("decryption failed: " + cipher_text(plaintext.error()));
    }
    if (!utf8::is_valid(*plaintext)) {
        return std::unexpected<std::string>("invalid UTF-8 in API key: invalid utf-8 sequence");
    }
    return auth::SecretText(std::move(*plaintext));
}

TextResult<void> save_brave_api_key(const auth::SecretText& key, const fs::path& app_dir) {
    const fs::path path = app_dir / BRAVE_KEY_FILE_NAME;
    // A view into the caller's key, not a copy: " abc " is sealed as "abc".
    const std::string_view trimmed = trim_unicode_space(key.reveal());
    if (trimmed.empty()) return remove_key_file(path);

    const auth::SecretText local_key = TRY(auth::get_or_create_encryption_key(app_dir));
    // Drawn anew for each save, since using a GCM nonce twice under one key breaks the encryption.
    // It is not confidential and is stored in front of the sealed bytes for loading.
    const auto nonce = crypto::random_bytes<crypto::AES_GCM_NONCE_SIZE>();
    const std::string_view nonce_bytes = {reinterpret_cast<const char*>(nonce.data()),
                                          nonce.size()};
    auto sealed = crypto::aes256_gcm_seal(local_key.reveal(), nonce_bytes, trimmed);
    if (!sealed) {
        if (sealed.error() == crypto::CipherError::Setup) {
            return std::unexpected("cipher init failed: " + cipher_text(sealed.error()));
        }
        return std::unexpected("encryption failed: " + cipher_text(sealed.error()));
    }
    // A folder that cannot be made shows up as the write's own failure.
    std::error_code ignored;
    fs::create_directories(app_dir, ignored);
    std::string file(nonce_bytes);
    file += *sealed;
    auto written =
        write_file_atomically(path, file, IfExists::Replace, system_clock(), FileAccess::OwnerOnly);
    if (!written) {
        // Not every write failure carries an I/O error, so the pointer can be null and the general
        // text is used then.
        const IoError* io = written.error().io_error();
        return std::unexpected("failed to write API key: " +
                               (io != nullptr ? io->message() : written.error().display()));
    }
    return {};
}

// Does a full load, decryption included, so a damaged file gives an error rather than true or
// false.
TextResult<bool> brave_api_key_status(const fs::path& app_dir) {
    auto key = TRY(load_brave_api_key(app_dir));
    return key.has_value();
}

}  // namespace tolvane::agent
