/*
 * Splits a descriptor's bytes into lines: next() searches the unread part of the block and calls
 * refill() only once that part is used up.
 */
#include "programs/tolvane-mcp/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tolvane::mcp {

LineReader::LineReader(int descriptor, std::size_t block_bytes)
    : m_descriptor(descriptor), m_block(block_bytes) {}

std::optional<std::string> LineReader::next() {
    std::string line;
    do {
        const char* begin = m_block.data() + m_start;
        const std::size_t available = m_end - m_start;
        if (const void* feed = std::memchr(begin, '\n', available)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - begin);
            line.append(begin, length);
            m_start += length + 1;
            return line;
        }
        // No line feed in what is left, so it is saved before refill() overwrites the block; a
        // long line grows over several rounds.
        line.append(begin, available);
    } while (refill());
    // A blank line in the input was already returned above as an empty string, not nullopt.
    if (line.empty()) return std::nullopt;
    return line;
}

bool LineReader::refill() {
    m_start = 0;
    m_end = 0;
    ssize_t got = 0;
    do {
        got = ::read(m_descriptor, m_block.data(), m_block.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    m_end = static_cast<std::size_t>(got);
    return true;
}

}  // namespace tolvane::mcp
