#include "infra/runtime.hpp"

#include <pthread.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tolvane {

// An io_context run by a fixed set of named threads. The state the workers
// touch lives in a shared Core, so a worker stuck in a task past shutdown
// keeps it alive for as long as it runs. Posted work is also listed in the
// Core so that shutdown can drop it even when every worker is busy.
class Runtime::Pool final : public Executor {
public:
    Pool(std::string_view name, std::size_t threads) : m_core(std::make_shared<Core>()) {
        m_core->running = threads;
        for (std::size_t i = 0; i < threads; ++i) {
            m_threads.emplace_back(
                [core = m_core, i, thread_name = std::string(name) + "-" + std::to_string(i)] {
                    pthread_setname_np(pthread_self(), thread_name.substr(0, 15).c_str());
                    core->io.run();
                    std::lock_guard lock(core->mutex);
                    core->finished.push_back(i);
                    --core->running;
                    core->all_done.notify_all();
                });
        }
    }

    ~Pool() override { stop_and_wait(std::chrono::steady_clock::now()); }

    void post(std::function<void()> work) override {
        auto entry = std::make_shared<Pending>(std::move(work));
        {
            std::lock_guard lock(m_core->mutex);
            if (m_core->stopping) return;  // destroying the work cancels its task
            m_core->pending.insert(entry);
        }
        boost::asio::post(m_core->io, [core = m_core, entry] {
            std::function<void()> ready;
            {
                std::lock_guard lock(core->mutex);
                if (!core->pending.erase(entry)) return;  // dropped by shutdown
                ready = std::move(entry->work);
            }
            run_reporting_exceptions(ready);
        });
    }

    // Drops the work that has not started and waits for the workers until
    // `deadline`. True when all of them ended.
    bool stop_and_wait(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_core->mutex);
        m_core->stopping = true;
        // Taken out here rather than left to the workers, which may all be stuck.
        std::vector<std::function<void()>> dropped;
        for (const auto& entry : m_core->pending) dropped.push_back(std::move(entry->work));
        m_core->pending.clear();
        lock.unlock();
        dropped.clear();
        m_core->guard.reset();
        lock.lock();
        bool all =
            m_core->all_done.wait_until(lock, deadline, [&] { return m_core->running == 0; });
        std::vector<std::size_t> finished = m_core->finished;
        lock.unlock();
        for (std::size_t i = 0; i < m_threads.size(); ++i) {
            if (!m_threads[i].joinable()) continue;
            if (std::ranges::find(finished, i) != finished.end()) {
                m_threads[i].join();
            } else {
                m_threads[i].detach();
            }
        }
        return all;
    }

private:
    struct Pending {
        explicit Pending(std::function<void()> posted) : work(std::move(posted)) {}
        std::function<void()> work;
    };

    struct Core {
        boost::asio::io_context io;
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{
            io.get_executor()};
        std::mutex mutex;
        bool stopping = false;
        // Posted work not yet started, so that shutdown can drop it.
        std::unordered_set<std::shared_ptr<Pending>> pending;
        std::condition_variable all_done;
        std::size_t running = 0;
        std::vector<std::size_t> finished;
    };

    std::shared_ptr<Core> m_core;
    std::vector<std::thread> m_threads;
};

namespace {

std::size_t thread_count(std::size_t asked, std::size_t minimum) {
    if (asked > 0) return asked;
    return std::max<std::size_t>(std::thread::hardware_concurrency(), minimum);
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : m_async(std::make_shared<Pool>("async", thread_count(options.async_threads, 2))),
      m_blocking(std::make_shared<Pool>("blocking", thread_count(options.blocking_threads, 4))) {}

Runtime::~Runtime() {
    if (!m_shut_down) shutdown(std::chrono::seconds(5));
}

Executor& Runtime::async_executor() {
    return *m_async;
}
Executor& Runtime::blocking_executor() {
    return *m_blocking;
}

bool Runtime::shutdown(std::chrono::milliseconds timeout) {
    m_shut_down = true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool async_done = m_async->stop_and_wait(deadline);
    bool blocking_done = m_blocking->stop_and_wait(deadline);
    return async_done && blocking_done;
}

}  // namespace tolvane
