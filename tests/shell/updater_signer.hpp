/*
 * Produces public keys and signatures in minisign's text format, so tests can sign what they
 * serve. A `Signer` generates an Ed25519 key when built and keeps it for its lifetime; the public
 * key and the signatures must come from the same object to match. Both are assembled from raw
 * bytes and passed through `base64`.
 */
#pragma once
// A minisign key pair made for a test, signing the way the release tool does,
// and the Base64 both the key and a manifest's package signatures travel in.

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

namespace tolvane::testing {

// Reserves four characters for every three bytes begun: 5 bytes give 4 * ((5 + 2) / 3) = 8.
// `EVP_EncodeBlock` also writes a NUL after them, which falls on the string's own terminator. The
// output has no line breaks.
inline std::string base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    return out;
}

class Signer {
public:
    // `key_id` should have 8 characters, the size of the ID field in the format. Two signers with
    // the same ID still have different keys.
    explicit Signer(std::string key_id) : m_key_id(std::move(key_id)) {
        m_key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    }

    std::string public_key_file_base64() const {
        std::string raw(32, '\0');
        // Passed in as the room available and set to the length written.
        std::size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size);
        // The inner payload is 2 + 8 + 32 = 42 bytes, or 56 characters. The whole two-line file is
        // then encoded again.
        return base64("untrusted comment: minisign public key\n" + base64("Ed" + m_key_id + raw) +
                      "\n");
    }

    // `prehashed`: the "ED" form, signing the BLAKE2b-512 hash of the message.
    std::string sign(std::string_view message, bool prehashed = false,
                     std::string_view trusted = "timestamp:1766100000") const {
        std::string signed_bytes(message);
        if (prehashed) {
            std::string digest(64, '\0');
            EVP_Digest(message.data(), message.size(),
                       reinterpret_cast<unsigned char*>(digest.data()), nullptr, EVP_blake2b512(),
                       nullptr);
            // From here on the 64-byte hash takes the place of the message; the tag "ED" below
            // tells the verifier to hash as well.
            signed_bytes = digest;
        }
        const std::string signature = raw_sign(signed_bytes);
        // The second signature covers the first one plus the trusted comment's text, without its
        // label, so neither can be exchanged alone.
        return "untrusted comment: signature from minisign secret key\n" +
               base64((prehashed ? "ED" : "Ed") + m_key_id + signature) +
               "\ntrusted comment: " + std::string(trusted) + "\n" +
               base64(raw_sign(signature + std::string(trusted))) + "\n";
    }

private:
    struct Deleter {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };

    std::string raw_sign(std::string_view message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
        // No digest is named, because Ed25519 does its own hashing; it also signs in one call,
        // without update steps.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get());
        std::string out(64, '\0');
        std::size_t size = out.size();
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return out;
    }

    std::string m_key_id;
    std::unique_ptr<EVP_PKEY, Deleter> m_key;
};

}  // namespace tolvane::testing
