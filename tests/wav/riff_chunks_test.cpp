// The RIFF chunk walk on its own: where each chunk's body starts, the sizes
// as declared, pad bytes after odd bodies, and where the walk stops when the
// bytes end mid-chunk or mid-header.
#include "wav/riff_chunks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "wav/wav_builders.hpp"

namespace tolvane::wav {
namespace {

using testing::u32;

// A chunk header; the body, if any, is appended by the case.
std::string header(std::string_view id, std::uint32_t size) {
    return std::string(id) + u32(size);
}

const std::string RIFF_WAVE = "RIFF" + u32(0) + "WAVE";

struct Seen {
    std::string id;
    std::uint64_t body;
    std::uint32_t size;

    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* out) {
        *out << s.id << "@" << s.body << "+" << s.size;
    }
};

struct WalkCase {
    const char* name;
    std::string bytes;
    std::vector<Seen> chunks;

    friend void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }
};

class RiffWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(RiffWalk, VisitsEachWholeChunkHeader) {
    std::vector<Seen> seen;
    for (const RiffChunk& chunk : RiffChunks(GetParam().bytes)) {
        seen.push_back({std::string(chunk.id), chunk.body, chunk.size});
    }
    EXPECT_EQ(seen, GetParam().chunks);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, RiffWalk,
    ::testing::Values(
        WalkCase{"empty", "", {}}, WalkCase{"header_only", RIFF_WAVE, {}},
        WalkCase{"seven_bytes_after_the_header", RIFF_WAVE + std::string("data\0\0\0", 7), {}},
        WalkCase{"zero_size_chunk_then_the_next_at_once",
                 RIFF_WAVE + header("LIST", 0) + header("data", 2) + "ab",
                 {{"LIST", 20, 0}, {"data", 28, 2}}},
        WalkCase{"odd_size_skips_its_pad_byte",
                 RIFF_WAVE + header("LIST", 3) + "abc" + '\0' + header("data", 0),
                 {{"LIST", 20, 3}, {"data", 32, 0}}},
        WalkCase{"declared_size_past_the_end_is_the_last",
                 RIFF_WAVE + header("data", 100) + "abcd" + header("LIST", 0),
                 {{"data", 20, 100}}},
        WalkCase{"largest_declared_size_does_not_wrap",
                 RIFF_WAVE + header("data", 0xFFFF'FFFF) + header("LIST", 0),
                 {{"data", 20, 0xFFFF'FFFF}}},
        WalkCase{"trailing_partial_header_ignored",
                 RIFF_WAVE + header("fmt ", 2) + "ab" + "LIS",
                 {{"fmt ", 20, 2}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::wav
