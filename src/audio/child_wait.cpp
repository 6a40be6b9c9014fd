/*
 * Polls a child process until it exits, the poll fails or a deadline passes.
 */
#include "audio/child_wait.hpp"

namespace tolvane::audio {

std::optional<std::expected<ExitStatus, IoError>> wait_within(ChildHandle& child,
                                                              const Clock& clock,
                                                              std::chrono::nanoseconds limit) {
    const Clock::Instant deadline = clock.monotonic_now() + limit;
    for (;;) {
        auto seen = child.try_wait();
        if (!seen) return std::unexpected(std::move(seen).error());
        if (*seen) return **seen;
        // Checked after the poll, so even a zero limit looks once. With 50 ms, looks fall near 0,
        // 20, 40 and 60 ms.
        if (clock.monotonic_now() >= deadline) return std::nullopt;
        clock.sleep_for(EXIT_POLL);
    }
}

}  // namespace tolvane::audio
