#pragma once
// What to do when the user asks to close the main window. The interface runs
// its quit flow (save, stop work) and then destroys the window itself, so the
// shell holds the close and tells the page, unless nobody listens for the
// notification (no page, or a page without the quit flow) or the page was
// already told a moment ago and has not closed: a page that never answers
// must not keep the window open.
//
// Threads: one guard per window, main thread.

#include <chrono>
#include <optional>

namespace tolvane::shell {

enum class CloseDecision { AskPage, CloseNow };

class CloseRequestGuard {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::milliseconds DEFAULT_REPEAT_WINDOW{5000};

    explicit CloseRequestGuard(std::chrono::milliseconds repeat_window = DEFAULT_REPEAT_WINDOW)
        : m_repeat_window(repeat_window) {}

    // `page_listens`: the page has a listener for context::CLOSE_REQUESTED_EVENT.
    CloseDecision decide(TimePoint now, bool page_listens);

private:
    std::chrono::milliseconds m_repeat_window;
    std::optional<TimePoint> m_asked_at;
};

}  // namespace tolvane::shell
