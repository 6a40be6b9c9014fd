/*
 * Writes a SHA-256 digest as 64 lowercase hex digits, the high half of each byte first: 0x0F
 * becomes "0f".
 */
#include "imagegen/comfy/sha256_hex.hpp"

#include "infra/crypto/digest.hpp"

namespace tolvane::imagegen::comfy {

std::string sha256_hex(std::string_view bytes) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (unsigned char byte : crypto::sha256(bytes)) {
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 0x0F];
    }
    return out;
}

}  // namespace tolvane::imagegen::comfy
