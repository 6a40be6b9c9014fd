/*
 * Chooses between asking the page and closing at once, by the time of the last ask.
 */
#include "shell/close_request.hpp"

namespace tolvane::shell {

CloseDecision CloseRequestGuard::decide(TimePoint now, bool page_listens) {
    if (!page_listens) return CloseDecision::CloseNow;
    // With 5000 ms, asked at 0 s: 3 s closes, 5 s asks again.
    if (m_asked_at && now - *m_asked_at < m_repeat_window) return CloseDecision::CloseNow;
    m_asked_at = now;
    return CloseDecision::AskPage;
}

}  // namespace tolvane::shell
