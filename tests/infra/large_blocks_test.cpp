#include "infra/large_blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/peak_memory.hpp"

namespace tolvane {
namespace {

// Two large texts one after the other, with the allocator's own choice of
// which blocks it maps alone: it serves the second out of memory it kept when
// the first was freed, and keeps that once the second is freed too, until
// what was freed is given back.
TEST(LargeBlocks, FreedLargeTextsAreNotKeptResidentOnceGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr std::size_t TEXT_BYTES = std::size_t{16} << 20;
    const long long kept = testing::resident_growth([] {
        for (char letter : {'a', 'b'}) {
            const std::string text(TEXT_BYTES, letter);
            EXPECT_EQ(text.back(), letter);
        }
        give_back_freed_memory();
    });
    EXPECT_LT(kept, static_cast<long long>(TEXT_BYTES / 8)) << kept / 1024 << " KiB";
}

// The same texts made on a worker thread: from the free end of that thread's
// heap, which the give-back does not reach, they would stay; in rooms of their
// own they go back as they are freed.
TEST(LargeBlocks, AWorkersLongTextsInRoomsOfTheirOwnAreNotKeptResident) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr std::size_t TEXT_BYTES = std::size_t{16} << 20;
    const long long kept = testing::resident_growth([] {
        std::thread([] {
            for (char letter : {'a', 'b'}) {
                std::string text;
                text.reserve(room_of_its_own(TEXT_BYTES));
                text.assign(TEXT_BYTES, letter);
                EXPECT_EQ(text.back(), letter);
            }
        }).join();
        give_back_freed_memory();
    });
    EXPECT_LT(kept, static_cast<long long>(TEXT_BYTES / 8)) << kept / 1024 << " KiB";
}

}  // namespace
}  // namespace tolvane
