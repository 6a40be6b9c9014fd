/*
 * Hashes the bytes and prints the digest's bytes through the shared crypto helpers.
 */
#include "comfy_workflows/sha256_hex.hpp"

#include "infra/crypto/digest.hpp"

namespace tolvane::imagegen::comfy {

std::string sha256_hex(std::string_view bytes) {
    return crypto::lower_hex(crypto::digest_bytes(crypto::sha256(bytes)));
}

}  // namespace tolvane::imagegen::comfy
