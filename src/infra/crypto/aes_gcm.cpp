/*
 * Seals and opens byte strings with AES-256-GCM through OpenSSL's EVP calls. start() checks the
 * sizes and prepares a fresh context for one message in either direction; aes256_gcm_seal() and
 * aes256_gcm_open() run the data through it and keep the tag at the end of the sealed text.
 * seal_with_fresh_nonce() and open_nonce_prefixed() build on these two and put the nonce in front,
 * so a stored text reads nonce, ciphertext, tag.
 */
#include "infra/crypto/aes_gcm.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>

#include "infra/crypto/handles.hpp"
#include "infra/crypto/random_bytes.hpp"

namespace tolvane::crypto {

namespace {

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytes_of(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

enum class Direction { Seal, Open };

std::expected<CipherContextPtr, CipherError> start(Direction direction, std::string_view key,
                                                   std::string_view nonce) {
    // The init calls take bare pointers without lengths, so a shorter key or nonce would be read
    // past its end.
    if (key.size() != AES_256_KEY_SIZE || nonce.size() != AES_GCM_NONCE_SIZE) {
        return std::unexpected(CipherError::Setup);
    }
    CipherContextPtr context(EVP_CIPHER_CTX_new());
    if (!context) return std::unexpected(CipherError::Setup);
    // A 12-byte nonce is GCM's default length, so no length control is needed.
    const int started = direction == Direction::Seal
                            ? EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                                                 bytes_of(key), bytes_of(nonce))
                            : EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                                                 bytes_of(key), bytes_of(nonce));
    if (started != 1) return std::unexpected(CipherError::Setup);
    return context;
}

// EVP takes lengths as int; callers test the size here before they cast it.
bool fits_int(std::size_t size) {
    return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

std::string cipher_error_text(CipherError error) {
    switch (error) {
        case CipherError::Setup:
            return "cipher setup failed";
        case CipherError::Authentication:
            return "authentication failed";
        case CipherError::Failed:
            return "encryption failed";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new enumerator is not handled.
    return "cipher failure";
}

std::expected<std::string, CipherError> aes256_gcm_seal(std::string_view key,
                                                        std::string_view nonce,
                                                        std::string_view plaintext) {
    // Counting the tag keeps the sealed size within int as well, which aes256_gcm_open() demands;
    // otherwise a text could be sealed that would never open.
    if (!fits_int(plaintext.size() + AES_GCM_TAG_SIZE)) return std::unexpected(CipherError::Failed);
    auto context = start(Direction::Seal, key, nonce);
    if (!context) return std::unexpected(context.error());
    std::string sealed(plaintext.size() + AES_GCM_TAG_SIZE, '\0');
    int written = 0;
    int finished = 0;
    // The tag exists only after EVP_EncryptFinal_ex, so it is fetched last. GCM adds no padding:
    // 100 bytes of plaintext give 100 of ciphertext, and the tag fills bytes 100 to 115.
    if (EVP_EncryptUpdate(context->get(), bytes_of(sealed), &written, bytes_of(plaintext),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context->get(), bytes_of(sealed) + written, &finished) != 1 ||
        static_cast<std::size_t>(written + finished) != plaintext.size() ||
        EVP_CIPHER_CTX_ctrl(context->get(), EVP_CTRL_GCM_GET_TAG, AES_GCM_TAG_SIZE,
                            bytes_of(sealed) + plaintext.size()) != 1) {
        return std::unexpected(CipherError::Failed);
    }
    return sealed;
}

std::expected<std::string, CipherError> aes256_gcm_open(std::string_view key,
                                                        std::string_view nonce,
                                                        std::string_view sealed) {
    auto context = start(Direction::Open, key, nonce);
    if (!context) return std::unexpected(context.error());
    // An empty plaintext seals to the tag alone, so exactly 16 bytes are accepted here and leave
    // an empty ciphertext.
    if (sealed.size() < AES_GCM_TAG_SIZE || !fits_int(sealed.size())) {
        return std::unexpected(CipherError::Authentication);
    }
    const std::string_view ciphertext = sealed.substr(0, sealed.size() - AES_GCM_TAG_SIZE);
    // The control call takes a pointer to mutable bytes, so the tag is copied out of the read-only
    // view.
    std::string tag(sealed.substr(ciphertext.size()));
    std::string plaintext(ciphertext.size(), '\0');
    int written = 0;
    int finished = 0;
    // The expected tag has to be set before EVP_DecryptFinal_ex, which compares it;
    // EVP_DecryptUpdate succeeds on changed bytes too.
    if (EVP_DecryptUpdate(context->get(), bytes_of(plaintext), &written, bytes_of(ciphertext),
                          static_cast<int>(ciphertext.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context->get(), EVP_CTRL_GCM_SET_TAG, AES_GCM_TAG_SIZE,
                            bytes_of(tag)) != 1 ||
        EVP_DecryptFinal_ex(context->get(), bytes_of(plaintext) + written, &finished) != 1) {
        // The bytes decrypted so far are unauthenticated: none of them leaves.
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return std::unexpected(CipherError::Authentication);
    }
    plaintext.resize(static_cast<std::size_t>(written + finished));
    return plaintext;
}

std::expected<std::string, CipherError> seal_with_fresh_nonce(std::string_view key,
                                                              std::string_view plaintext) {
    // A nonce must not repeat under one key: GCM would then reveal the XOR of the two plaintexts
    // and allow forged tags. Hence a new one is drawn on each call.
    const auto nonce = random_bytes<AES_GCM_NONCE_SIZE>();
    std::string stored(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    // At this point `stored` holds just the nonce, so it can be passed as one. A 20-byte secret
    // ends up as 12 + 20 + 16 = 48 bytes.
    auto sealed = aes256_gcm_seal(key, stored, plaintext);
    if (!sealed) return std::unexpected(sealed.error());
    stored += *sealed;
    return stored;
}

std::expected<std::string, CipherError> open_nonce_prefixed(std::string_view key,
                                                            std::string_view stored) {
    // Lengths from 13 to 27 pass this check but leave fewer than 16 bytes after the nonce, which
    // aes256_gcm_open() refuses as too short for a tag.
    if (stored.size() <= AES_GCM_NONCE_SIZE) return std::unexpected(CipherError::Authentication);
    return aes256_gcm_open(key, stored.substr(0, AES_GCM_NONCE_SIZE),
                           stored.substr(AES_GCM_NONCE_SIZE));
}

}  // namespace tolvane::crypto
