#pragma once
// The process's two thread pools: one for async tasks (commands, background
// loops), one for blocking work (inference, synthesis, indexing, image work,
// heavy I/O), so that long blocking jobs never starve the async tasks; and a
// waiting lane that gives each work a thread of its own, for work that spends
// its time waiting (for the network, a child process or another job), so that
// no number of such waits can fill the async pool.
// Worker threads are named "async-N", "blocking-N" and "waiting-N".
//
// Errors: a task's body runs under an exception guard (see task.hpp); nothing
// thrown by a body leaves its worker thread. After shutdown, new work is
// dropped and its task reports cancelled.
// Threads: spawn, spawn_blocking and the executors may be used from any
// thread; shutdown from one thread (the owner), never from a worker.

#include <chrono>
#include <cstddef>
#include <memory>

#include "infra/executor.hpp"
#include "infra/task.hpp"

namespace tolvane {

struct RuntimeOptions {
    std::size_t async_threads = 0;     // 0: the number of hardware threads (at least 2)
    std::size_t blocking_threads = 0;  // 0: the number of hardware threads (at least 4)
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    // Shuts down with a bound of five seconds unless shutdown ran already.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Executor& async_executor();
    Executor& blocking_executor();
    Executor& waiting_executor();

    template <class F>
    auto spawn(F body) {
        return post_task(async_executor(), std::move(body));
    }
    template <class F>
    auto spawn_blocking(F body) {
        return post_task(blocking_executor(), std::move(body));
    }
    // On a thread of its own, started at once. A thread that cannot be
    // created is logged at ERROR under target "runtime" and the task reports
    // cancelled.
    template <class F>
    auto spawn_waiting(F body) {
        return post_task(waiting_executor(), std::move(body));
    }

    // Stops taking work, drops queued work that has not started (its tasks
    // report cancelled) and waits up to `timeout` for running work to end,
    // the waiting lane's included.
    // Returns true when every worker ended in time; workers still busy are left
    // to finish on their own and end with the process. Idempotent.
    bool shutdown(std::chrono::milliseconds timeout);

private:
    class Pool;
    class OwnThreads;
    std::shared_ptr<Pool> m_async;
    std::shared_ptr<Pool> m_blocking;
    std::shared_ptr<OwnThreads> m_waiting;
    bool m_shut_down = false;
};

}  // namespace tolvane
