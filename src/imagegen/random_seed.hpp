#pragma once
// Seeds drawn for renders: uniform in 0 .. 2^53 - 1, so every seed survives a
// round trip through a JSON number. Draws from the calling thread's own
// generator; any thread.

#include <cstdint>

namespace tolvane::imagegen {

inline constexpr std::int64_t MAX_RANDOM_SEED = (std::int64_t{1} << 53) - 1;

std::int64_t random_seed();

}  // namespace tolvane::imagegen
