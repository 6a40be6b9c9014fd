#include "infra/cancellation_token.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace tolvane {

struct CancellationToken::Shared {
    std::mutex mutex;
    std::condition_variable_any cancelled_signal;
    bool cancelled = false;
};

CancellationToken::CancellationToken() : m_shared(std::make_shared<Shared>()) {}

void CancellationToken::cancel() const {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->cancelled = true;
    }
    m_shared->cancelled_signal.notify_all();
}

bool CancellationToken::is_cancelled() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->cancelled;
}

WaitEnd CancellationToken::wait_until(Clock::Instant deadline, const Clock& clock,
                                      std::chrono::nanoseconds reading_interval) const {
    const auto slice = std::max(reading_interval, std::chrono::nanoseconds(1));
    std::unique_lock lock(m_shared->mutex);
    for (;;) {
        if (m_shared->cancelled) return WaitEnd::Cancelled;
        const Clock::Instant now = clock.monotonic_now();
        if (now >= deadline) return WaitEnd::Elapsed;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        m_shared->cancelled_signal.wait_for(lock, std::min(left, slice));
    }
}

WaitEnd CancellationToken::wait_until(Clock::Instant deadline, const WaitableClock& clock) const {
    std::unique_lock lock(m_shared->mutex);
    const bool cancelled = clock.wait_until(lock, m_shared->cancelled_signal, deadline,
                                            [&] { return m_shared->cancelled; });
    return cancelled ? WaitEnd::Cancelled : WaitEnd::Elapsed;
}

}  // namespace tolvane
