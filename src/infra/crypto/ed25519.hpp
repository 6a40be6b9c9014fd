#pragma once
// Ed25519 signature checks (update signatures).

#include <cstddef>
#include <string_view>

namespace tolvane::crypto {

inline constexpr std::size_t ED25519_PUBLIC_KEY_SIZE = 32;
inline constexpr std::size_t ED25519_SIGNATURE_SIZE = 64;

enum class SignatureCheck { Valid, Invalid };

// Whether `signature` (64 bytes) signs `message` under the raw 32-byte
// `public_key`. Invalid for a wrong signature, a key or a signature of the
// wrong length, a key OpenSSL cannot load, and any failure inside OpenSSL:
// a check that cannot be made never passes. Threads: any.
SignatureCheck ed25519_verify(std::string_view public_key, std::string_view signature,
                              std::string_view message);

}  // namespace tolvane::crypto
