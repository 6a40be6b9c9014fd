/*
 * Checks how short text chunks are joined with single spaces until they reach a minimum of 80
 * bytes. Each case lists the input chunks and the byte sizes expected after merging, and may add
 * the exact texts.
 */
#include "local_tts_speech/merge_short_chunks.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tolvane::local_tts::speech {
namespace {

// An empty "expected" skips the text comparison, so cases that should yield no chunks rest on
// expected_sizes alone.
struct MergeCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::size_t> expected_sizes;
    std::vector<std::string> expected;  // checked when not empty

    friend void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }
};

std::string bytes(std::size_t count, char fill) {
    // Parentheses matter here: with braces the string would hold two characters, the count and the
    // fill.
    return std::string(count, fill);
}

class MergeShortChunks : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeShortChunks, JoinsUpToTheMinimum) {
    const MergeCase& c = GetParam();
    const std::vector<std::string> merged = merge_short_chunks(c.chunks, 80);
    std::vector<std::size_t> sizes;
    for (const std::string& chunk : merged) sizes.push_back(chunk.size());
    EXPECT_EQ(sizes, c.expected_sizes);
    if (!c.expected.empty()) {
        EXPECT_EQ(merged, c.expected);
    }
}

// The joining space counts towards the size: 40 + 1 + 39 is exactly 80 and closes a chunk, while
// 30 + 1 + 30 is 61 and takes in the third, giving 92.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeShortChunks,
    ::testing::Values(
        MergeCase{"three_short_become_one",
                  {bytes(30, 'a'), bytes(30, 'b'), bytes(30, 'c')},
                  {92},
                  {bytes(30, 'a') + " " + bytes(30, 'b') + " " + bytes(30, 'c')}},
        MergeCase{"short_tail_joins_the_last",
                  {bytes(90, 'a'), bytes(10, 'b')},
                  {101},
                  {bytes(90, 'a') + " " + bytes(10, 'b')}},
        MergeCase{"single_short_chunk_stays", {bytes(10, 'a')}, {10}, {bytes(10, 'a')}},
        MergeCase{"exactly_the_minimum_stands_alone", {bytes(80, 'a'), bytes(80, 'b')}, {80, 80}},
        MergeCase{"short_runs_close_at_the_minimum",
                  {bytes(40, 'a'), bytes(39, 'b'), bytes(85, 'c'), bytes(50, 'd'), bytes(50, 'e')},
                  {80, 85, 101}},
        MergeCase{"lone_empty_chunk_vanishes", {""}, {}},
        MergeCase{"empty_chunk_into_an_empty_gathering_vanishes", {"", bytes(85, 'a'), ""}, {85}},
        MergeCase{"no_chunks", {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::local_tts::speech
