/*
 * Keeps one API key as a single encrypted file. Loading reads the file, checks its length, opens
 * it with the installation key and checks the text; saving trims, seals and replaces the file. The
 * status query is a load whose value is dropped, so it reports exactly what a load would meet.
 * Read, write and cipher failures get their prefix here, while installation key errors pass
 * through as they are.
 */
#include "research/brave_key_store.hpp"

#include <string>
#include <system_error>

#include "auth/encryption_key.hpp"
#include "auth/private_dir.hpp"
#include "infra/atomic_write.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/file_bytes.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::research {
namespace {

namespace fs = std::filesystem;

// A key is a few dozen bytes; this only keeps a stray huge file from filling memory.
constexpr std::size_t KEY_FILE_READ_LIMIT = std::size_t{1} << 16;

TextResult<void> remove_key_file(const fs::path& path) {
    // A file whose metadata cannot be read counts as absent, so removing it succeeds; the load
    // uses the same test.
    if (!auth::metadata_readable(path)) return {};
    std::error_code error;
    // fs::remove also returns false, without an error, when the file is already gone, so only
    // false together with an error is a failure. A file that vanishes after the check above is
    // still a success.
    if (!fs::remove(path, error) && error) {
        return std::unexpected("failed to delete API key: " +
                               IoError::from_error_code(error).message());
    }
    return {};
}

}  // namespace

TextResult<std::optional<auth::SecretText>> load_brave_api_key(const fs::path& app_dir) {
    const fs::path path = app_dir / BRAVE_KEY_FILE_NAME;
    if (!auth::metadata_readable(path)) return std::nullopt;

    auto file = read_file_bytes(path, KEY_FILE_READ_LIMIT);
    if (!file) return std::unexpected("failed to read API key: " + file.error().message());
    // The nonce alone takes 12 bytes, so a file of 12 or fewer holds nothing sealed. A 13-byte
    // file passes this test and is left to the cipher to judge.
    if (file->size() <= crypto::AES_GCM_NONCE_SIZE) {
        return std::unexpected("corrupted API key file");
    }
    const auth::SecretText key = TRY(auth::get_or_create_encryption_key(app_dir));
    auto plaintext = crypto::open_nonce_prefixed(key.reveal(), *file);
    if (!plaintext) {
        if (plaintext.error() == crypto::CipherError::Setup) {
            return std::unexpected("cipher init failed: " +
                                   crypto::cipher_error_text(plaintext.error()));
        }
        // AES-GCM authenticates as it decrypts, so a different installation key and an altered
        // file both end here and cannot be told apart.
        return std::unexpected("decryption failed: " +
                               crypto::cipher_error_text(plaintext.error()));
    }
    // Checked before wrapping, so a key returned from here is valid UTF-8. The error is a fixed
    // text and carries none of the decrypted bytes.
    if (!utf8::is_valid(*plaintext)) {
        return std::unexpected<std::string>("invalid UTF-8 in API key: invalid utf-8 sequence");
    }
    return auth::SecretText(std::move(*plaintext));
}

TextResult<void> save_brave_api_key(const auth::SecretText& key, const fs::path& app_dir) {
    const fs::path path = app_dir / BRAVE_KEY_FILE_NAME;
    // A view into `key`, which stays alive through the call; no trimmed copy of the secret is made
    // here.
    const std::string_view trimmed = trim_unicode_space(key.reveal());
    // Comes before the installation key is fetched, so clearing the stored key works even when
    // that key cannot be obtained.
    if (trimmed.empty()) return remove_key_file(path);

    const auth::SecretText local_key = TRY(auth::get_or_create_encryption_key(app_dir));
    // GCM must not reuse a nonce under one key, so each save draws a new one, and saving the same
    // text twice gives different files.
    auto sealed = crypto::seal_with_fresh_nonce(local_key.reveal(), trimmed);
    if (!sealed) {
        if (sealed.error() == crypto::CipherError::Setup) {
            return std::unexpected("cipher init failed: " +
                                   crypto::cipher_error_text(sealed.error()));
        }
        return std::unexpected("encryption failed: " + crypto::cipher_error_text(sealed.error()));
    }
    // A folder that cannot be made shows up as the write's own failure.
    std::error_code ignored;
    fs::create_directories(app_dir, ignored);
    auto written = write_file_atomically(path, *sealed, IfExists::Replace, system_clock(),
                                         FileAccess::OwnerOnly);
    if (!written) {
        return std::unexpected("failed to write API key: " + written.error().io_text());
    }
    return {};
}

TextResult<bool> brave_api_key_status(const fs::path& app_dir) {
    // Decrypts in full rather than testing for the file, so a damaged file gives an error and not
    // true.
    auto key = TRY(load_brave_api_key(app_dir));
    return key.has_value();
}

}  // namespace tolvane::research
