// The sidecar's input lines, read in blocks from a pipe as the host writes them.

#include "programs/tolvane-mcp/line_reader.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tolvane::mcp {
namespace {

// Every line the reader gives for `input`, written to a pipe and then closed.
std::vector<std::string> lines_of(const std::string& input, std::size_t block_bytes) {
    // pipe() puts the reading end in ends[0] and the writing end in ends[1].
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // Writing needs a thread of its own: a pipe holds a limited amount, so a long input would
    // block the writer for good if nobody were reading yet.
    std::thread writer([&input, end = ends[1]] {
        for (std::size_t sent = 0; sent < input.size();) {
            // write may take fewer bytes than offered, so the loop goes on from what was really
            // sent.
            const ssize_t wrote = ::write(end, input.data() + sent, input.size() - sent);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        ::close(end);
    });
    LineReader reader(ends[0], block_bytes);
    std::vector<std::string> lines;
    while (std::optional<std::string> line = reader.next()) lines.push_back(std::move(*line));
    // Asking again after the end must give the end again, not an empty line or the last one.
    EXPECT_EQ(reader.next(), std::nullopt) << "the end of input is not kept";
    writer.join();
    ::close(ends[0]);
    return lines;
}

struct LineCase {
    const char* name;
    std::string input;
    std::size_t block_bytes;
    std::vector<std::string> lines;
};

class LineReading : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReading, GivesEachLineWithoutItsFeed) {
    EXPECT_EQ(lines_of(GetParam().input, GetParam().block_bytes), GetParam().lines);
}

// The 17 extra bytes keep the length from being a multiple of the block size, so the feed falls
// inside a block.
const std::string LONG_LINE(3 * LineReader::BLOCK_BYTES + 17, 'x');

// In "12345678\nab\n" with blocks of 8, the first block is all text and the feed opens the next
// one; with "1234567\n" the feed closes the block.
INSTANTIATE_TEST_SUITE_P(
    Table, LineReading,
    ::testing::Values(
        LineCase{"split_across_blocks", "{\"a\":1}\n{\"b\":22}\n", 4, {"{\"a\":1}", "{\"b\":22}"}},
        LineCase{"as_long_as_a_block", "12345678\nab\n", 8, {"12345678", "ab"}},
        LineCase{"feed_last_in_its_block", "1234567\nab\n", 8, {"1234567", "ab"}},
        LineCase{"longer_than_many_blocks",
                 LONG_LINE + "\n{}\n",
                 LineReader::BLOCK_BYTES,
                 {LONG_LINE, "{}"}},
        LineCase{"last_line_without_its_feed", "one\ntwo", 4, {"one", "two"}},
        LineCase{"input_ending_on_a_feed", "one\n", 64, {"one"}},
        LineCase{"empty_lines_kept", "\n\nx\n", 2, {"", "", "x"}},
        LineCase{"carriage_return_kept", "{}\r\n{}\n", 3, {"{}\r", "{}"}},
        LineCase{"no_input", "", 8, {}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::mcp
