#include "infra/large_blocks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "support/peak_memory.hpp"

namespace tolvane {
namespace {

// Two large texts one after the other, with the allocator's own choice of
// which blocks it maps alone: it serves the second out of memory it kept when
// the first was freed, and keeps that once the second is freed too. Made on
// this thread, they go back once what was freed is given back; made on a
// worker thread, they would stay at the free end of its heap, which the
// give-back does not reach, but in rooms of their own they go back as they
// are freed.
TEST(LargeBlocks, FreedLargeTextsAreNotKeptResident) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr std::size_t TEXT_BYTES = std::size_t{16} << 20;
    const auto two_texts = [](const std::function<std::string(char)>& make) {
        for (char letter : {'a', 'b'}) EXPECT_EQ(make(letter).back(), letter);
    };
    const auto plain = [](char letter) { return std::string(TEXT_BYTES, letter); };
    const auto in_its_own_room = [](char letter) {
        std::string text;
        text.reserve(room_of_its_own(TEXT_BYTES));
        text.assign(TEXT_BYTES, letter);
        return text;
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"made on this thread", [&] { two_texts(plain); }},
        {"made on a worker thread in rooms of their own",
         [&] { std::thread([&] { two_texts(in_its_own_room); }).join(); }},
    };
    for (const auto& [name, work] : cases) {
        const long long kept = testing::resident_growth([&] {
            work();
            give_back_freed_memory();
        });
        EXPECT_LT(kept, static_cast<long long>(TEXT_BYTES / 8))
            << name << ": " << kept / 1024 << " KiB";
    }
}

}  // namespace
}  // namespace tolvane
