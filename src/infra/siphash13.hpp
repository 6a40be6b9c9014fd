#pragma once
// SipHash with one compression round per block and three finalisation rounds,
// keyed with zeros: a fast, stable 64-bit hash for names and windows that
// must come out the same in every run and on every machine. Not a secret's
// hash.
//
// Threads: one hasher per thread.

#include <cstdint>
#include <string_view>

namespace tolvane {

class SipHash13 {
public:
    void write_byte(std::uint8_t byte);
    void write(std::string_view bytes);
    // The low `bytes` bytes of `value`, least significant first.
    void write_little_endian(std::uint64_t value, int bytes);
    std::uint64_t finish();

private:
    void round();
    void compress(std::uint64_t word);

    // The initial state for the all-zero key.
    std::uint64_t m_v0 = 0x736f6d6570736575ULL;
    std::uint64_t m_v1 = 0x646f72616e646f6dULL;
    std::uint64_t m_v2 = 0x6c7967656e657261ULL;
    std::uint64_t m_v3 = 0x7465646279746573ULL;
    std::uint64_t m_tail = 0;
    std::uint64_t m_length = 0;
};

}  // namespace tolvane
