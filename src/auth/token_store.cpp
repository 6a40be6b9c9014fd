#include "auth/token_store.hpp"

#include <string>
#include <system_error>

#include "auth/encryption_key.hpp"
#include "auth/private_dir.hpp"
#include "infra/atomic_write.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/crypto/random_bytes.hpp"
#include "infra/file_bytes.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::auth {
namespace {

namespace fs = std::filesystem;

// A token pair is a few hundred bytes; this only keeps a stray huge file
// from filling memory.
constexpr std::size_t TOKEN_FILE_READ_LIMIT = std::size_t{1} << 20;

std::string cipher_text(crypto::CipherError error) {
    return std::string(crypto::cipher_error_text(error));
}

}  // namespace

TextResult<std::optional<AuthTokens>> read_stored_tokens(const fs::path& app_dir) {
    const fs::path path = app_dir / TOKEN_FILE_NAME;
    if (!metadata_readable(path)) return std::nullopt;

    auto file = read_file_bytes(path, TOKEN_FILE_READ_LIMIT);
    if (!file) return std::unexpected("Failed to read tokens: " + file.error().message());
    if (file->size() < crypto::AES_GCM_NONCE_SIZE) {
        return std::unexpected("Invalid token file format");
    }
    const SecretText key = TRY(get_or_create_encryption_key(app_dir));
    const std::string_view bytes = *file;
    auto plaintext =
        crypto::aes256_gcm_open(key.reveal(), bytes.substr(0, crypto::AES_GCM_NONCE_SIZE),
                                bytes.substr(crypto::AES_GCM_NONCE_SIZE));
    if (!plaintext) {
        if (plaintext.error() == crypto::CipherError::Setup) {
            return std::unexpected("Failed to create cipher: " + cipher_text(plaintext.error()));
        }
        return std::unexpected("Decryption failed (file may be corrupted): " +
                               cipher_text(plaintext.error()));
    }
    auto tokens = json::from_text<AuthTokens>(*plaintext);
    if (!tokens) return std::unexpected("Failed to parse tokens: " + tokens.error().display());
    return std::move(*tokens);
}

TextResult<void> write_stored_tokens(const AuthTokens& tokens, const fs::path& app_dir) {
    const SecretText key = TRY(get_or_create_encryption_key(app_dir));
    const auto nonce = crypto::random_bytes<crypto::AES_GCM_NONCE_SIZE>();
    const std::string_view nonce_bytes = {reinterpret_cast<const char*>(nonce.data()),
                                          nonce.size()};
    auto sealed = crypto::aes256_gcm_seal(key.reveal(), nonce_bytes, json::to_text(tokens));
    if (!sealed) {
        if (sealed.error() == crypto::CipherError::Setup) {
            return std::unexpected("Failed to create cipher: " + cipher_text(sealed.error()));
        }
        return std::unexpected("Encryption failed: " + cipher_text(sealed.error()));
    }
    if (auto made = ensure_private_dir(app_dir); !made) {
        return std::unexpected("Failed to create directory: " + made.error().message());
    }
    std::string file(nonce_bytes);
    file += *sealed;
    auto written = write_file_atomically(app_dir / TOKEN_FILE_NAME, file, IfExists::Replace,
                                         system_clock(), FileAccess::OwnerOnly);
    if (!written) {
        const IoError* io = written.error().io_error();
        return std::unexpected("Failed to persist tokens: " +
                               (io != nullptr ? io->message() : written.error().display()));
    }
    return {};
}

TextResult<void> remove_stored_tokens(const fs::path& app_dir) {
    const fs::path path = app_dir / TOKEN_FILE_NAME;
    if (!metadata_readable(path)) return {};
    std::error_code error;
    if (!fs::remove(path, error) && error) {
        return std::unexpected("Failed to delete tokens: " +
                               IoError::from_error_code(error).message());
    }
    return {};
}

}  // namespace tolvane::auth
