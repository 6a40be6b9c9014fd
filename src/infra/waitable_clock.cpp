/*
 * Lets threads wait for a deadline on the steady clock or on a virtual time that only advance()
 * moves. A virtual wait lists a record from its own stack as pending; advance() marks, unlists and
 * notifies the records that are due. One mutex guards the elapsed time, the list and the marks,
 * and is taken after the caller's lock.
 */
#include "infra/waitable_clock.hpp"

#include <algorithm>
#include <thread>

namespace tolvane {
namespace {

// Two locks taken and given up as one, so that a condition variable releases
// both atomically: the caller's (its state) and the virtual clock's (time).
class BothLocks {
public:
    // Refers to the caller's unique_lock objects, so that their record of ownership stays right
    // across the wait.
    BothLocks(std::unique_lock<std::mutex>& outer, std::unique_lock<std::mutex>& inner)
        : m_outer(outer), m_inner(inner) {}
    void lock() {
        // The same order as in VirtualClock::wait_until; the reverse could deadlock two threads.
        m_outer.lock();
        m_inner.lock();
    }
    void unlock() {
        m_inner.unlock();
        m_outer.unlock();
    }

private:
    std::unique_lock<std::mutex>& m_outer;
    std::unique_lock<std::mutex>& m_inner;
};

}  // namespace

void WaitableClock::sleep_until(Instant deadline) const {
    std::mutex mutex;
    std::condition_variable_any never_notified;
    std::unique_lock lock(mutex);
    // Nobody else can reach this mutex or signal, and the condition is never true, so spurious
    // wakes go back to waiting and only the deadline ends the sleep.
    wait_until(lock, never_notified, deadline, [] { return false; });
}

void WaitableClock::sleep_for(std::chrono::nanoseconds pause) const {
    sleep_until(monotonic_now() + std::chrono::duration_cast<Instant::duration>(pause));
}

std::cv_status SystemWaitableClock::wait_until(std::unique_lock<std::mutex>& lock,
                                               std::condition_variable_any& signal,
                                               Instant deadline) const {
    return signal.wait_until(lock, deadline);
}

const WaitableClock& system_waitable_clock() {
    static const SystemWaitableClock clock;
    return clock;
}

Clock::WallTime VirtualClock::now() const {
    const std::lock_guard guard(m_mutex);
    return m_wall_start + std::chrono::duration_cast<WallTime::duration>(m_elapsed);
}

Clock::Instant VirtualClock::monotonic_now() const {
    const std::lock_guard guard(m_mutex);
    return Instant{m_elapsed};
}

std::cv_status VirtualClock::wait_until(std::unique_lock<std::mutex>& lock,
                                        std::condition_variable_any& signal,
                                        Instant deadline) const {
    std::unique_lock clock_lock(m_mutex);
    // The clock's mutex is held from this check until the wait releases it, so no advance can slip
    // in between unseen.
    if (Instant{m_elapsed} >= deadline) return std::cv_status::timeout;
    Waiter waiter{.deadline = deadline, .signal = &signal};
    m_pending.push_back(&waiter);
    m_waiters_changed.notify_all();
    BothLocks both(lock, clock_lock);
    signal.wait(both);
    // Woken by a notify or spuriously: the record is still listed and must go before this stack
    // frame does. A fired one was already erased by advance().
    if (!waiter.fired) {
        m_pending.remove(&waiter);
        m_waiters_changed.notify_all();
    }
    return waiter.fired ? std::cv_status::timeout : std::cv_status::no_timeout;
}

void VirtualClock::advance(std::chrono::nanoseconds step) {
    const std::lock_guard guard(m_mutex);
    m_elapsed += std::chrono::duration_cast<Instant::duration>(step);
    const Instant now{m_elapsed};
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        Waiter* waiter = *it;
        // A deadline equal to the new time is due: one at 300 s stays pending at 299 s and fires
        // at 300 s.
        if (waiter->deadline > now) {
            ++it;
            continue;
        }
        // Decides the waiter's answer: it reports a timeout even if another notify wakes it first.
        waiter->fired = true;
        it = m_pending.erase(it);
        // Under the clock's mutex, which the waiter needs before it can return
        // and destroy its condition variable.
        waiter->signal->notify_all();
    }
    m_waiters_changed.notify_all();
}

void VirtualClock::wait_for_waiters(std::size_t count) const {
    std::unique_lock lock(m_mutex);
    // Fired waits have left the list, so a loop counts again only once it has started a new wait.
    m_waiters_changed.wait(lock, [&] { return m_pending.size() >= count; });
}

std::size_t VirtualClock::waiters() const {
    const std::lock_guard guard(m_mutex);
    return m_pending.size();
}

}  // namespace tolvane
