#pragma once
// An executor that gives each posted work a thread of its own, joined by join()
// or at destruction: a test can wait until the work an eviction abandoned is
// over, before what that work touches (the clock, a captured log) goes away.

#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "infra/executor.hpp"

namespace tolvane::gpu_coordination {

class JoiningExecutor final : public Executor {
public:
    ~JoiningExecutor() override { join(); }
    void post(std::function<void()> work) override {
        const std::lock_guard guard(m_mutex);
        m_threads.emplace_back(std::move(work));
    }
    void join() {
        std::vector<std::thread> threads;
        {
            const std::lock_guard guard(m_mutex);
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads) thread.join();
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

}  // namespace tolvane::gpu_coordination
