/*
 * Queues work from any thread under a mutex and runs it on the thread that calls run_pending or
 * run_one. Work runs with the lock released, so it may post more.
 */
#include "support/queue_dispatcher.hpp"

#include "infra/task.hpp"

namespace tolvane::testing {

void QueueDispatcher::post(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_posted.notify_all();
}

std::size_t QueueDispatcher::run_pending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_mutex);
        // Work posted while this batch runs stays queued for a later call, so the loop ends.
        batch.swap(m_queue);
    }
    for (const auto& work : batch) run_reporting_exceptions(work);
    return batch.size();
}

bool QueueDispatcher::run_one(std::chrono::milliseconds timeout) {
    std::function<void()> work;
    {
        std::unique_lock lock(m_mutex);
        // The predicate also catches work posted before the wait began.
        if (!m_posted.wait_for(lock, timeout, [this] { return !m_queue.empty(); })) return false;
        work = std::move(m_queue.front());
        m_queue.pop_front();
    }
    run_reporting_exceptions(work);
    return true;
}

}  // namespace tolvane::testing
