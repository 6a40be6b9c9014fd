#include "infra/crypto/digest.hpp"

#include <openssl/evp.h>

#include <cassert>

#include "infra/crypto/library_failure.hpp"

namespace tolvane::crypto {

namespace {

template <class Digest>
Digest one_shot(const EVP_MD* algorithm, std::string_view bytes, std::string_view what) {
    Digest digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, algorithm, nullptr) != 1 ||
        size != digest.size()) {
        detail::library_failure(what);
    }
    return digest;
}

}  // namespace

Sha256Digest sha256(std::string_view bytes) {
    return one_shot<Sha256Digest>(EVP_sha256(), bytes, "compute SHA-256");
}

Blake2b512Digest blake2b512(std::string_view bytes) {
    return one_shot<Blake2b512Digest>(EVP_blake2b512(), bytes, "compute BLAKE2b-512");
}

Blake2b512Hasher::Blake2b512Hasher() : m_context(EVP_MD_CTX_new()) {
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_blake2b512(), nullptr) != 1) {
        detail::library_failure("start BLAKE2b-512");
    }
}

void Blake2b512Hasher::update(std::string_view bytes) {
    assert(m_context && "update() after finish()");
    if (EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()) != 1) {
        detail::library_failure("compute BLAKE2b-512");
    }
}

Blake2b512Digest Blake2b512Hasher::finish() {
    assert(m_context && "finish() twice");
    Blake2b512Digest digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_context.get(), digest.data(), &size) != 1 || size != digest.size()) {
        detail::library_failure("compute BLAKE2b-512");
    }
    m_context.reset();
    return digest;
}

}  // namespace tolvane::crypto
