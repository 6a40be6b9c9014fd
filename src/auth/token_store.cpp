#include "auth/token_store.hpp"

#include <string>
#include <system_error>

#include "auth/encryption_key.hpp"
#include "auth/private_dir.hpp"
#include "infra/atomic_write.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/file_bytes.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::auth {
namespace {

namespace fs = std::filesystem;

// A token pair is a few hundred bytes; this only keeps a stray huge file
// from filling memory.
constexpr std::size_t TOKEN_FILE_READ_LIMIT = std::size_t{1} << 20;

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
    auto plaintext = crypto::open_nonce_prefixed(key.reveal(), *file);
    if (!plaintext) {
        if (plaintext.error() == crypto::CipherError::Setup) {
            return std::unexpected("Failed to create cipher: " +
                                   crypto::cipher_error_text(plaintext.error()));
        }
        return std::unexpected("Decryption failed (file may be corrupted): " +
                               crypto::cipher_error_text(plaintext.error()));
    }
    auto tokens = json::from_text<AuthTokens>(*plaintext);
    if (!tokens) return std::unexpected("Failed to parse tokens: " + tokens.error().display());
    return std::move(*tokens);
}

std::optional<SecretText> stored_access_token(const fs::path& app_dir) {
    auto stored = read_stored_tokens(app_dir);
    if (!stored || !*stored) return std::nullopt;
    return std::move((*stored)->access_token);
}

TextResult<void> write_stored_tokens(const AuthTokens& tokens, const fs::path& app_dir) {
    const SecretText key = TRY(get_or_create_encryption_key(app_dir));
    auto sealed = crypto::seal_with_fresh_nonce(key.reveal(), json::to_text(tokens));
    if (!sealed) {
        if (sealed.error() == crypto::CipherError::Setup) {
            return std::unexpected("Failed to create cipher: " +
                                   crypto::cipher_error_text(sealed.error()));
        }
        return std::unexpected("Encryption failed: " + crypto::cipher_error_text(sealed.error()));
    }
    if (auto made = ensure_private_dir(app_dir); !made) {
        return std::unexpected("Failed to create directory: " + made.error().message());
    }
    auto written = write_file_atomically(app_dir / TOKEN_FILE_NAME, *sealed, IfExists::Replace,
                                         system_clock(), FileAccess::OwnerOnly);
    if (!written) {
        return std::unexpected("Failed to persist tokens: " + written.error().io_text());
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
