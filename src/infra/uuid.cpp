/*
 * Builds a UUID from 16 random bytes, 122 bits of which stay random.
 */
#include "infra/uuid.hpp"

#include <array>

#include "infra/ascii.hpp"
#include "infra/crypto/random_bytes.hpp"

namespace tolvane {

std::string uuid_v4() {
    std::array<unsigned char, 16> bytes = crypto::random_bytes<16>();
    // Keeps the low half of the byte: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes group the 32 digits as 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex_digit(bytes[i] >> 4, HexCase::Lower));
        text.push_back(hex_digit(bytes[i] & 0x0F, HexCase::Lower));
    }
    return text;
}

}  // namespace tolvane
