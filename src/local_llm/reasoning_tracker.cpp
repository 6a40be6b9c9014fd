/*
 * Counts reasoning tokens by searching a short tail of recent output for the opening or the
 * closing tag, whichever would change the current side.
 */
#include "local_llm/reasoning_tracker.hpp"

#include "local_llm/think_blocks.hpp"

namespace tolvane::local_llm {
namespace {

// Long enough for either tag with room to spare.
constexpr std::size_t TAIL_BYTES = 16;

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool ReasoningTracker::push(std::string_view piece) {
    m_tail += piece;
    if (m_tail.size() > TAIL_BYTES) {
        // Moving the cut past continuation bytes keeps the tail from starting inside a character,
        // so it may end up shorter than 16 bytes.
        std::size_t cut = m_tail.size() - TAIL_BYTES;
        while (cut < m_tail.size() && continuation(m_tail[cut])) ++cut;
        m_tail.erase(0, cut);
    }
    if (!m_inside) {
        if (m_tail.find(THINK_OPEN) != std::string::npos) {
            // After a match the next search starts with the pieces that follow.
            m_tail.clear();
            m_inside = true;
            ++m_think_tokens;
        }
    } else if (m_tail.find(THINK_CLOSE) != std::string::npos) {
        m_tail.clear();
        m_inside = false;
    } else {
        ++m_think_tokens;
    }
    return m_inside;
}

void ReasoningTracker::force_close() {
    m_tail.clear();
    m_inside = false;
}

}  // namespace tolvane::local_llm
