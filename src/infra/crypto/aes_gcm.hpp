#pragma once
// AES-256-GCM sealing of small secrets at rest (the token file, the
// provider stores): a 32-byte key, a 12-byte nonce, no associated data, and
// the 16-byte tag appended to the ciphertext.
//
// Errors are values: a key or nonce of the wrong size, or a cipher OpenSSL
// cannot set up, is CipherError::Setup; a sealed text that is too short, was
// changed, or was sealed under another key or nonce is
// CipherError::Authentication, and no byte of its plaintext is returned.
// Threads: any.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tolvane::crypto {

inline constexpr std::size_t AES_256_KEY_SIZE = 32;
inline constexpr std::size_t AES_GCM_NONCE_SIZE = 12;
inline constexpr std::size_t AES_GCM_TAG_SIZE = 16;

enum class CipherError {
    Setup,           // the key or nonce size, or OpenSSL refused to start the cipher
    Authentication,  // the tag does not match: changed bytes, another key or nonce
    Failed,          // OpenSSL failed while sealing
};

// A fixed text per kind, free of any detail about the secret or the data.
std::string cipher_error_text(CipherError error);

// The ciphertext followed by the tag: plaintext.size() + AES_GCM_TAG_SIZE bytes.
std::expected<std::string, CipherError> aes256_gcm_seal(std::string_view key,
                                                        std::string_view nonce,
                                                        std::string_view plaintext);

// The plaintext of `sealed` (ciphertext followed by tag).
std::expected<std::string, CipherError> aes256_gcm_open(std::string_view key,
                                                        std::string_view nonce,
                                                        std::string_view sealed);

// The form the application's encrypted stores keep on disk: a fresh random
// nonce, then the sealed text (ciphertext and tag).
std::expected<std::string, CipherError> seal_with_fresh_nonce(std::string_view key,
                                                              std::string_view plaintext);

// The plaintext of that form; a text no longer than the nonce is Authentication.
std::expected<std::string, CipherError> open_nonce_prefixed(std::string_view key,
                                                            std::string_view stored);

}  // namespace tolvane::crypto
