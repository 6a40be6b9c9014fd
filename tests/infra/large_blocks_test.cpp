#include "infra/large_blocks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/peak_memory.hpp"

namespace tolvane {
namespace {

// Two large texts one after the other: left to itself the allocator serves
// the second out of memory it kept when the first was freed, and keeps that
// resident once the second is freed too.
TEST(LargeBlocks, FreedLargeTextsAreNotKeptResident) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr std::size_t TEXT_BYTES = std::size_t{16} << 20;
    return_large_blocks_when_freed();
    const long long kept = testing::resident_growth([] {
        for (char letter : {'a', 'b'}) {
            const std::string text(TEXT_BYTES, letter);
            EXPECT_EQ(text.back(), letter);
        }
    });
    EXPECT_LT(kept, static_cast<long long>(TEXT_BYTES / 8)) << kept / 1024 << " KiB";
}

}  // namespace
}  // namespace tolvane
