#pragma once
// Threads for requests that may each take long (the bridge's calls, the
// sidecar's tool calls): every request runs on a thread that nothing else
// uses while it runs, so one call's long work or wait never delays another's.
// A thread that has finished waits for the next request, so a burst reuses
// the threads of the one before, and so does a lone caller's next call: a
// thread just created waits a whole time slice before it first runs on a busy
// machine, where a waiting one woken runs at once. A thread ends once it has
// waited the idle limit without a request, so a burst's threads do not stay
// for the process's life; there are never more threads than requests running
// at once.
//
// Errors: a thread that cannot be created is logged and the request runs on
// the caller's thread instead, never dropped (its connection waits for the
// answer); so does a request posted after stop. Threads: post from any
// thread; stop from the owner.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "infra/waitable_clock.hpp"

namespace tolvane {

class RequestThreads {
public:
    using Work = std::move_only_function<void()>;

    // A thread that has waited `idle_limit` on `clock` (which outlives this)
    // for a request ends.
    explicit RequestThreads(const WaitableClock& clock = system_waitable_clock(),
                            std::chrono::nanoseconds idle_limit = std::chrono::seconds(10));
    RequestThreads(const RequestThreads&) = delete;
    RequestThreads& operator=(const RequestThreads&) = delete;
    ~RequestThreads();

    void post(Work work);
    // How many posted works are running now.
    std::size_t running() const;
    // Lets the work posted so far finish, then ends and joins every thread.
    void stop();

private:
    // Queues the work for a waiting thread or a new one, under the lock; false
    // (the work handed back) when no thread could be started.
    bool start_for(Work& work);
    void serve();
    // Under the lock, not stopping: hands the calling thread's own handle over to be joined.
    void retire_this_thread();
    // Joins the threads that have ended since the last call.
    void join_retired();

    const WaitableClock& m_clock;
    const std::chrono::nanoseconds m_idle_limit;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Work> m_queue;
    // Threads waiting for work: a post finds one for each queued request or starts one.
    std::size_t m_waiting = 0;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    // Threads that have ended for want of work: each has let go of the lock
    // for the last time, so joining one waits for nothing but its exit.
    std::vector<std::thread> m_retired;
};

}  // namespace tolvane
