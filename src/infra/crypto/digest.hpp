#pragma once
// Message digests: SHA-256 (paragraph hashes, script hashes of the security
// policy) and BLAKE2b-512 (the hash that prehashed update signatures sign).
//
// None of these fails: OpenSSL refuses a digest of memory only when it is
// broken or memory is exhausted, and then the program stops (see
// library_failure.hpp). Threads: any; a Hasher belongs to one thread at a
// time.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "infra/crypto/handles.hpp"

namespace tolvane::crypto {

using Sha256Digest = std::array<unsigned char, 32>;
using Blake2b512Digest = std::array<unsigned char, 64>;

Sha256Digest sha256(std::string_view bytes);
Blake2b512Digest blake2b512(std::string_view bytes);

// A digest seen as the bytes of a text, for calls that take bytes that way;
// it views `digest`, which must outlive it.
template <std::size_t N>
std::string_view digest_bytes(const std::array<unsigned char, N>& digest) {
    return {reinterpret_cast<const char*>(digest.data()), N};
}

// Bytes (a digest, or its first bytes) as lower-case hexadecimal, two digits a byte.
std::string lower_hex(std::string_view bytes);

// A digest over bytes given in pieces, so a large file never sits in memory
// whole. finish() ends it; update() or finish() after that is a programmer's
// mistake. Defined for Sha256Digest and Blake2b512Digest.
template <class Digest>
class Hasher {
public:
    Hasher();

    void update(std::string_view bytes);
    Digest finish();

private:
    DigestContextPtr m_context;
};

using Sha256Hasher = Hasher<Sha256Digest>;
using Blake2b512Hasher = Hasher<Blake2b512Digest>;

}  // namespace tolvane::crypto
