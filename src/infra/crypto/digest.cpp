/*
 * Computes SHA-256 and BLAKE2b-512 digests, at once or piece by piece, and writes bytes as
 * lower-case hex. sha256() and blake2b512() share one_shot(); a Hasher gets its algorithm from
 * algorithm_of(), is fed by update() and closed by finish(), after which neither may be called
 * again. OpenSSL failures go to detail::library_failure().
 */
#include "infra/crypto/digest.hpp"

#include <openssl/evp.h>

#include <cassert>

#include "infra/ascii.hpp"
#include "infra/crypto/library_failure.hpp"

namespace tolvane::crypto {

namespace {

template <class Digest>
Digest one_shot(const EVP_MD* algorithm, std::string_view bytes, std::string_view what) {
    Digest digest{};
    unsigned int size = 0;
    // Comparing sizes catches a digest type longer than the algorithm's output, which would
    // otherwise come back with zeros at its end.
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

namespace {

struct Algorithm {
    const EVP_MD* (*md)();
    std::string_view start;
    std::string_view compute;
};

// Has no general body, so a Hasher over a digest type without its own specialization does not
// build.
template <class Digest>
Algorithm algorithm_of();
template <>
Algorithm algorithm_of<Sha256Digest>() {
    return {EVP_sha256, "start SHA-256", "compute SHA-256"};
}
template <>
Algorithm algorithm_of<Blake2b512Digest>() {
    return {EVP_blake2b512, "start BLAKE2b-512", "compute BLAKE2b-512"};
}

}  // namespace

template <class Digest>
Hasher<Digest>::Hasher() : m_context(EVP_MD_CTX_new()) {
    if (!m_context ||
        EVP_DigestInit_ex(m_context.get(), algorithm_of<Digest>().md(), nullptr) != 1) {
        detail::library_failure(algorithm_of<Digest>().start);
    }
}

template <class Digest>
void Hasher<Digest>::update(std::string_view bytes) {
    assert(m_context && "update() after finish()");
    if (EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()) != 1) {
        detail::library_failure(algorithm_of<Digest>().compute);
    }
}

template <class Digest>
Digest Hasher<Digest>::finish() {
    assert(m_context && "finish() twice");
    Digest digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_context.get(), digest.data(), &size) != 1 || size != digest.size()) {
        detail::library_failure(algorithm_of<Digest>().compute);
    }
    // Releasing the context is what lets the asserts in update() and finish() notice a later call.
    m_context.reset();
    return digest;
}

// The member bodies are defined in this source, so other sources can link only to the digest types
// instantiated here.
template class Hasher<Sha256Digest>;
template class Hasher<Blake2b512Digest>;

std::string lower_hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // Plain char may be signed, and a byte such as 0xF0 would then shift as a negative number. As
    // unsigned, 0xAF splits into 10 and 15, high half first.
    for (const unsigned char byte : bytes) {
        out += hex_digit(byte >> 4, HexCase::Lower);
        out += hex_digit(byte & 0x0F, HexCase::Lower);
    }
    return out;
}

}  // namespace tolvane::crypto
