#pragma once
// A clock whose waits can be driven: every timer, sleep and bounded wait of
// the background coordination goes through one WaitableClock. The real one
// waits on the steady clock; VirtualClock only moves when a test advances it,
// and advancing wakes at once every wait whose deadline has passed, so a test
// of a 300 s window runs in microseconds without a single real sleep.
//
// A wait is always a wait on a condition: the caller holds `lock`, checks its
// own state, then waits on `signal` until somebody changes that state under
// the same mutex and notifies, or until the deadline. No wakeup is lost,
// neither a notify nor an advance.
//
// Errors: none. Threads: any; waits may run on many threads at once.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

#include "infra/clock.hpp"

namespace tolvane {

class WaitableClock : public Clock {
public:
    // Waits on `signal`, `lock` held on entry and on return, until notified
    // (spurious wakes included) or until this clock reaches `deadline`.
    // cv_status::timeout means the deadline has passed.
    virtual std::cv_status wait_until(std::unique_lock<std::mutex>& lock,
                                      std::condition_variable_any& signal,
                                      Instant deadline) const = 0;

    // Waits until `ready()` holds or the deadline passes; answers `ready()`.
    template <class Ready>
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable_any& signal,
                    Instant deadline, Ready ready) const {
        while (!ready()) {
            if (wait_until(lock, signal, deadline) == std::cv_status::timeout) return ready();
        }
        return true;
    }

    // Blocks the calling thread until this clock reaches `deadline`.
    void sleep_until(Instant deadline) const;
    void sleep_for(std::chrono::nanoseconds pause) const override;
};

class SystemWaitableClock final : public WaitableClock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    Instant monotonic_now() const override { return std::chrono::steady_clock::now(); }
    std::cv_status wait_until(std::unique_lock<std::mutex>& lock,
                              std::condition_variable_any& signal, Instant deadline) const override;
    using WaitableClock::wait_until;
};

// The process-wide real one.
const WaitableClock& system_waitable_clock();

class VirtualClock final : public WaitableClock {
public:
    explicit VirtualClock(WallTime start = WallTime{std::chrono::seconds{1'700'000'000}})
        : m_wall_start(start) {}

    WallTime now() const override;
    Instant monotonic_now() const override;
    std::cv_status wait_until(std::unique_lock<std::mutex>& lock,
                              std::condition_variable_any& signal, Instant deadline) const override;
    using WaitableClock::wait_until;

    // Moves both readings forward and wakes every wait whose deadline is now
    // reached; those waits count as ended from this moment on.
    void advance(std::chrono::nanoseconds step);
    // Blocks (in real time) until at least `count` waits are pending: how a
    // test knows that a background loop has gone back to sleep.
    void wait_for_waiters(std::size_t count) const;
    std::size_t waiters() const;

private:
    struct Waiter {
        Instant deadline;
        std::condition_variable_any* signal;
        bool fired = false;
    };

    const WallTime m_wall_start;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_waiters_changed;
    mutable std::list<Waiter*> m_pending;
    Instant::duration m_elapsed{0};
};

}  // namespace tolvane
