#pragma once
// The one source of random bytes (UUIDs, paragraph ids, temporary names): the
// kernel's generator (getrandom), buffered per thread.
//
// Never fails: when the operating system's random source fails the program
// stops, since no id drawn after it could be trusted to be unique.
// Threads: any.

#include <array>
#include <cstddef>
#include <span>

namespace tolvane::crypto {

void fill_random_bytes(std::span<unsigned char> out);

template <std::size_t N>
std::array<unsigned char, N> random_bytes() {
    std::array<unsigned char, N> bytes{};
    fill_random_bytes(bytes);
    return bytes;
}

}  // namespace tolvane::crypto
