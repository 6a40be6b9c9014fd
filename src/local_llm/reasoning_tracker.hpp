#pragma once
// Follows a generation in and out of reasoning sections from its pieces:
// the last few bytes are kept as a tail, so a tag split across tokens ("<th"
// then "ink>") is seen when its last piece arrives. Matching is
// case-sensitive here ("<THINK>" opens nothing while generating; the
// finished text is still cleaned by strip_think_blocks).
//
// Errors: none. Threads: one generation's thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane::local_llm {

class ReasoningTracker {
public:
    // Takes the next piece; true when the generation is inside a section
    // after it. The token that opens a section counts as a reasoning token,
    // the one that closes it does not.
    bool push(std::string_view piece);
    // A section closed by force: back outside, the tail forgotten; the count
    // stays, so a later section under a used-up budget is closed at once.
    void force_close();

    bool inside() const { return m_inside; }
    std::int64_t think_tokens() const { return m_think_tokens; }

private:
    std::string m_tail;
    bool m_inside = false;
    std::int64_t m_think_tokens = 0;
};

}  // namespace tolvane::local_llm
