#pragma once
// The host's input read a line at a time, from blocks read whole from a
// descriptor: a request line of megabytes costs a few reads, not a call per
// byte. A line is everything up to its line feed, which is dropped; a carriage
// return before it is kept (JSON reads it as white space). Lines have no
// length limit. At the end of input a last line without its line feed is
// still given; after it, or when input ends on a line feed, nullopt.
//
// Errors: a read that fails (other than by a signal, which is read again) is
// taken as the end of input. Threads: one reader at a time.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::mcp {

class LineReader {
public:
    static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

    // Reads `descriptor` (not owned) in blocks of `block_bytes`.
    explicit LineReader(int descriptor, std::size_t block_bytes = BLOCK_BYTES);

    std::optional<std::string> next();

private:
    // Refills the block; false at the end of input.
    bool refill();

    int m_descriptor;
    std::vector<char> m_block;
    // The bytes of the block not yet given: [m_start, m_end).
    std::size_t m_start = 0;
    std::size_t m_end = 0;
};

}  // namespace tolvane::mcp
