/*
 * Keeps one mutex-guarded flag and one condition variable for all copies of a token; cancel() sets
 * the flag and wakes the waiters, while wait_until() hands lock, signal and flag test to the
 * injected clock.
 */
#include "infra/cancellation_token.hpp"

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
    // Notifying after the lock is released lets woken waiters take the mutex without blocking on
    // this thread.
    m_shared->cancelled_signal.notify_all();
}

bool CancellationToken::is_cancelled() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->cancelled;
}

WaitEnd CancellationToken::wait_until(Clock::Instant deadline, const WaitableClock& clock) const {
    std::unique_lock lock(m_shared->mutex);
    const bool cancelled = clock.wait_until(lock, m_shared->cancelled_signal, deadline,
                                            [&] { return m_shared->cancelled; });
    return cancelled ? WaitEnd::Cancelled : WaitEnd::Elapsed;
}

}  // namespace tolvane
