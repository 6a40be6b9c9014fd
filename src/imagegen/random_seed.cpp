/*
 * Each thread seeds its own generator on first use, so drawing needs no lock.
 */
#include "imagegen/random_seed.hpp"

#include <random>

namespace tolvane::imagegen {

std::int64_t random_seed() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::int64_t>{0, MAX_RANDOM_SEED}(generator);
}

}  // namespace tolvane::imagegen
