/*
 * Runs posted jobs one after another on a single thread; posters, worker and destructor share a
 * queue and a stop flag under one mutex.
 */
#include "mcp_socket/image_run_lane.hpp"

#include <utility>

namespace tolvane::mcp_socket {

ImageRunLane::~ImageRunLane() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Emptying the queue lets the worker return; the dropped jobs are destroyed after the
        // join, outside the lock.
        dropped.swap(m_jobs);
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void ImageRunLane::post(Job job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_jobs.push_back(std::move(job));
        if (!m_worker.joinable()) m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void ImageRunLane::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

}  // namespace tolvane::mcp_socket
