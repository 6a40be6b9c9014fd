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

#include "infra/own_thread_executor.hpp"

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

// A thread of its own for each posted work (own_thread_executor), counted in
// a shared Core, so that shutdown refuses new work and waits for the running
// work within the same bound as the pools.
class Runtime::OwnThreads final : public Executor {
public:
    void post(std::function<void()> work) override {
        std::size_t number = 0;
        {
            std::lock_guard lock(m_core->mutex);
            if (m_core->stopping) return;  // destroying the work cancels its task
            ++m_core->running;
            number = m_core->started++;
        }
        auto counted = std::make_shared<Counted>(std::move(work), m_core);
        own_thread_executor().post([counted, number] {
            const std::string name = "waiting-" + std::to_string(number);
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            counted->work();
        });
    }

    bool stop_and_wait(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_core->mutex);
        m_core->stopping = true;
        return m_core->all_done.wait_until(lock, deadline, [&] { return m_core->running == 0; });
    }

private:
    struct Core {
        std::mutex mutex;
        bool stopping = false;
        std::size_t running = 0;
        std::size_t started = 0;
        std::condition_variable all_done;
    };

    // The work and its place in the count, which it leaves only once the
    // work's captures are gone, run or not (a thread that could not start).
    struct Counted {
        Counted(std::function<void()> posted, std::shared_ptr<Core> owner)
            : work(std::move(posted)), core(std::move(owner)) {}
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
        ~Counted() {
            work = nullptr;
            std::lock_guard lock(core->mutex);
            --core->running;
            core->all_done.notify_all();
        }
        std::function<void()> work;
        std::shared_ptr<Core> core;
    };

    std::shared_ptr<Core> m_core = std::make_shared<Core>();
};

namespace {

std::size_t thread_count(std::size_t asked, std::size_t minimum) {
    if (asked > 0) return asked;
    return std::max<std::size_t>(std::thread::hardware_concurrency(), minimum);
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : m_async(std::make_shared<Pool>("async", thread_count(options.async_threads, 2))),
      m_blocking(std::make_shared<Pool>("blocking", thread_count(options.blocking_threads, 4))),
      m_waiting(std::make_shared<OwnThreads>()) {}

Runtime::~Runtime() {
    if (!m_shut_down) shutdown(std::chrono::seconds(5));
}

Executor& Runtime::async_executor() {
    return *m_async;
}
Executor& Runtime::blocking_executor() {
    return *m_blocking;
}
Executor& Runtime::waiting_executor() {
    return *m_waiting;
}

bool Runtime::shutdown(std::chrono::milliseconds timeout) {
    m_shut_down = true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The blocking pool stops last: work of the other two may still hand it jobs.
    bool async_done = m_async->stop_and_wait(deadline);
    bool waiting_done = m_waiting->stop_and_wait(deadline);
    bool blocking_done = m_blocking->stop_and_wait(deadline);
    return async_done && waiting_done && blocking_done;
}

}  // namespace tolvane
