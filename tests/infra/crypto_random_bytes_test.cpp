#include "infra/crypto/random_bytes.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::crypto {
namespace {

std::string draw(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    fill_random_bytes(bytes);
    return {bytes.begin(), bytes.end()};
}

TEST(RandomBytes, DrawsDiffer) {
    // Many short draws, and long ones that run through the per-thread buffer
    // more than once: a repeat would mean a stuck or a restarted source.
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(seen.insert(draw(16)).second) << "draw " << i;
    EXPECT_NE(draw(1000), draw(1000));
    const std::array<unsigned char, 32> first = random_bytes<32>();
    EXPECT_NE(first, random_bytes<32>());
}

TEST(RandomBytes, ThreadsDrawDifferentBytes) {
    std::vector<std::string> firsts(4);
    std::vector<std::thread> threads;
    for (std::string& first : firsts) threads.emplace_back([&first] { first = draw(32); });
    for (std::thread& thread : threads) thread.join();
    firsts.push_back(draw(32));
    EXPECT_EQ(std::set<std::string>(firsts.begin(), firsts.end()).size(), firsts.size());
}

}  // namespace
}  // namespace tolvane::crypto
