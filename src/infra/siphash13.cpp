/*
 * Gathers bytes into little-endian words of eight, mixes each into four state words and folds
 * those into the hash. How the input is split between writes does not matter. Finishing alters the
 * state without resetting it, so it comes once, last.
 */
#include "infra/siphash13.hpp"

#include <bit>

namespace tolvane {

void SipHash13::write_byte(std::uint8_t byte) {
    m_tail |= std::uint64_t{byte} << (8 * (m_length % 8));
    ++m_length;
    if (m_length % 8 == 0) {
        compress(m_tail);
        m_tail = 0;
    }
}

void SipHash13::write(std::string_view bytes) {
    for (const char byte : bytes) write_byte(static_cast<std::uint8_t>(byte));
}

void SipHash13::write_little_endian(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) write_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t SipHash13::finish() {
    // At most seven bytes are pending, so the top byte is free for the length modulo 256.
    compress(m_tail | (m_length << 56));
    m_v2 ^= 0xFF;
    round();
    round();
    round();
    return m_v0 ^ m_v1 ^ m_v2 ^ m_v3;
}

void SipHash13::round() {
    m_v0 += m_v1;
    m_v1 = std::rotl(m_v1, 13) ^ m_v0;
    m_v0 = std::rotl(m_v0, 32);
    m_v2 += m_v3;
    m_v3 = std::rotl(m_v3, 16) ^ m_v2;
    m_v0 += m_v3;
    m_v3 = std::rotl(m_v3, 21) ^ m_v0;
    m_v2 += m_v1;
    m_v1 = std::rotl(m_v1, 17) ^ m_v2;
    m_v2 = std::rotl(m_v2, 32);
}

void SipHash13::compress(std::uint64_t word) {
    m_v3 ^= word;
    round();
    m_v0 ^= word;
}

}  // namespace tolvane
