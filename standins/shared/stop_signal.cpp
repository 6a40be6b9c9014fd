/*
 * A flag that threads can poll, or sleep on until it is raised or a delay runs out.
 */
#include "shared/stop_signal.hpp"

namespace tolvane::standins {

void StopSignal::raise() {
    {
        // Set under the mutex, so a waiter that has just checked the flag cannot miss the
        // notification.
        std::lock_guard lock(m_mutex);
        m_raised = true;
    }
    m_changed.notify_all();
}

bool StopSignal::raised() const {
    std::lock_guard lock(m_mutex);
    return m_raised;
}

void StopSignal::wait() const {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_raised; });
}

bool StopSignal::wait_for(std::chrono::milliseconds delay) const {
    std::unique_lock lock(m_mutex);
    // True when the signal was raised, false when the whole delay passed.
    return m_changed.wait_for(lock, delay, [this] { return m_raised; });
}

}  // namespace tolvane::standins
