/*
 * Checks one signature in a single call: the lengths first, then the raw key is loaded and the
 * whole message verified at once. Nothing is kept between calls, and the key and the context free
 * themselves on every return.
 */
#include "infra/crypto/ed25519.hpp"

#include <openssl/evp.h>

#include "infra/crypto/handles.hpp"

namespace tolvane::crypto {

namespace {

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

SignatureCheck ed25519_verify(std::string_view public_key, std::string_view signature,
                              std::string_view message) {
    if (public_key.size() != ED25519_PUBLIC_KEY_SIZE ||
        signature.size() != ED25519_SIGNATURE_SIZE) {
        return SignatureCheck::Invalid;
    }
    const KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes_of(public_key),
                                                 public_key.size()));
    const DigestContextPtr context(EVP_MD_CTX_new());
    // No digest is named, because Ed25519 hashes within its own scheme and OpenSSL refuses one
    // here.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return SignatureCheck::Invalid;
    }
    const int verified = EVP_DigestVerify(context.get(), bytes_of(signature), signature.size(),
                                          bytes_of(message), message.size());
    // A mismatch answers 0 and an error may answer a negative number, so only 1 counts.
    return verified == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

}  // namespace tolvane::crypto
