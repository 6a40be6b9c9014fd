/*
 * Runs posted work from one queue on threads started on demand. A post queues the work and wakes
 * or starts a thread, whose serve loop runs it unlocked and then waits again. An idle thread moves
 * its own handle to m_retired, where the next post or stop joins it. m_mutex guards the queue, the
 * counters and both handle lists.
 */
#include "infra/request_threads.hpp"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include "infra/log.hpp"

namespace tolvane {

RequestThreads::RequestThreads(const WaitableClock& clock, std::chrono::nanoseconds idle_limit)
    : m_clock(clock), m_idle_limit(idle_limit) {}

RequestThreads::~RequestThreads() {
    stop();
}

void RequestThreads::post(Work work) {
    join_retired();
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping && start_for(work)) return;
    }
    // Runs after the lock is released, and does not count in running().
    work();
}

bool RequestThreads::start_for(Work& work) {
    m_queue.push_back(std::move(work));
    // A woken thread counts as waiting until it holds the lock again, so the whole queue is
    // compared. With one thread waiting and one work already queued, this post makes two and
    // starts a thread.
    if (m_waiting >= m_queue.size()) {
        m_wake.notify_one();
        return true;
    }
    try {
        m_threads.emplace_back([this] { serve(); });
        return true;
    } catch (const std::system_error& error) {
        log::write(log::Level::Error, "mcp", "could not start a thread for a request",
                   {{"event", "MCP_REQUEST_THREAD_FAILED"}, {"error", error.what()}});
    }
    // The lock has been held since the push, so the last entry is still this work.
    work = std::move(m_queue.back());
    m_queue.pop_back();
    return false;
}

std::size_t RequestThreads::running() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void RequestThreads::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    // Joined without the lock, which the threads need in order to finish.
    for (std::thread& thread : threads) thread.join();
    join_retired();
}

void RequestThreads::join_retired() {
    std::vector<std::thread> retired;
    {
        std::lock_guard lock(m_mutex);
        retired.swap(m_retired);
    }
    for (std::thread& thread : retired) thread.join();
}

void RequestThreads::retire_this_thread() {
    const auto own = std::ranges::find(m_threads, std::this_thread::get_id(), &std::thread::get_id);
    std::iter_swap(own, std::prev(m_threads.end()));
    m_retired.push_back(std::move(m_threads.back()));
    m_threads.pop_back();
}

void RequestThreads::serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_waiting;
        m_clock.wait_until(lock, m_wake, m_clock.monotonic_now() + m_idle_limit,
                           [this] { return m_stopping || !m_queue.empty(); });
        --m_waiting;
        // The queue is tested before m_stopping, so queued work still runs after a stop or a
        // timeout.
        if (m_queue.empty()) {
            if (!m_stopping) retire_this_thread();
            return;
        }
        Work work = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        work();
        // The request's captures go before the thread waits again.
        work = nullptr;
        lock.lock();
        --m_running;
    }
}

}  // namespace tolvane
