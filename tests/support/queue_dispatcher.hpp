#pragma once
// A MainThreadDispatcher for tests: posted work waits in a queue until the
// test's own thread runs it, standing in for the desktop event loop.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "infra/main_thread_dispatcher.hpp"

namespace tolvane::testing {

class QueueDispatcher final : public MainThreadDispatcher {
public:
    void post(std::function<void()> work) override;

    // Runs everything queued so far on the calling thread; returns how many ran.
    std::size_t run_pending();
    // Waits up to `timeout` for one piece of work and runs it; false on timeout.
    bool run_one(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue;
};

}  // namespace tolvane::testing
