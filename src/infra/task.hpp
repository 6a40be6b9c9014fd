#pragma once
// Task<T>: the result of work posted to an Executor, read once with get() or
// handed on with then_on() or on_finished(). The body's return value becomes the task's value;
// an exception escaping the body is caught, logged at ERROR under target
// "runtime" and becomes AppError InternalError; work the executor drops
// unrun (shutdown) ends as InternalError "task cancelled".
//
// Threads: a task may be completed on one thread and read on another. Use
// one of get(), then_on() and on_finished() on a task, once; a copy of a Task names the same
// result. Never call get() on the thread that would have to run the task.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane {

// Runs `work` and logs whatever it throws instead of letting it escape; for
// executors that run posted functions.
void run_reporting_exceptions(const std::function<void()>& work) noexcept;

namespace detail {

AppError report_task_exception(std::exception_ptr error) noexcept;
AppError task_cancelled();

template <class T>
class TaskState {
public:
    void complete(Result<T> result) {
        std::function<void(Result<T>)> continuation;
        {
            std::lock_guard lock(m_mutex);
            if (m_done) return;
            m_done = true;
            if (m_continuation) {
                continuation = std::move(m_continuation);
            } else {
                m_result.emplace(std::move(result));
            }
        }
        m_ready.notify_all();
        if (continuation) continuation(std::move(result));
    }

    Result<T> take() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_result.has_value(); });
        Result<T> result = std::move(*m_result);
        m_result.reset();
        return result;
    }

    bool wait_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_ready.wait_for(lock, timeout, [this] { return m_done; });
    }

    // Hands the result to `continuation` as soon as it is there (at once if it is).
    void on_ready(std::function<void(Result<T>)> continuation) {
        std::optional<Result<T>> ready;
        {
            std::lock_guard lock(m_mutex);
            if (!m_result) {
                m_continuation = std::move(continuation);
                return;
            }
            ready.emplace(std::move(*m_result));
            m_result.reset();
        }
        continuation(std::move(*ready));
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_done = false;
    std::optional<Result<T>> m_result;
    std::function<void(Result<T>)> m_continuation;
};

template <class T, class F>
Result<T> run_catching(F& body) noexcept {
    try {
        if constexpr (std::is_void_v<T>) {
            body();
            return {};
        } else {
            return body();
        }
    } catch (...) {
        return std::unexpected(report_task_exception(std::current_exception()));
    }
}

// Posted work that completes its task: with the body's result when run, as
// cancelled when the executor destroys it unrun.
template <class T, class F>
class Job {
public:
    Job(std::shared_ptr<TaskState<T>> state, F body)
        : m_state(std::move(state)), m_body(std::move(body)) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() {
        if (m_state) m_state->complete(std::unexpected(task_cancelled()));
    }

    void run() {
        if (auto state = std::move(m_state)) state->complete(run_catching<T>(m_body));
    }

private:
    std::shared_ptr<TaskState<T>> m_state;
    F m_body;
};

template <class T, class F>
std::function<void()> make_job(std::shared_ptr<TaskState<T>> state, F body) {
    auto job = std::make_shared<Job<T, F>>(std::move(state), std::move(body));
    return [job] { job->run(); };
}

}  // namespace detail

template <class T>
class Task {
public:
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : m_state(std::move(state)) {}

    // Blocks until the task has finished and moves its result out.
    Result<T> get() { return m_state->take(); }
    // True once the task has finished, waiting at most `timeout`.
    bool wait_for(std::chrono::milliseconds timeout) const { return m_state->wait_for(timeout); }

    // Hands the result to next(Result<T>) on the thread that finishes the
    // task, or at once on this one if it has finished: for a step too short
    // to be posted, such as answering the one who waits for it.
    void on_finished(std::function<void(Result<T>)> next) { m_state->on_ready(std::move(next)); }

    // Runs next(Result<T>) on `executor` once this task has finished; the
    // returned task holds what next returns. `executor` must outlive this task.
    template <class F>
    auto then_on(Executor& executor, F next) -> Task<std::invoke_result_t<F, Result<T>>> {
        using U = std::invoke_result_t<F, Result<T>>;
        auto following = std::make_shared<detail::TaskState<U>>();
        auto shared_next = std::make_shared<F>(std::move(next));
        m_state->on_ready([&executor, following, shared_next](Result<T> result) {
            auto input = std::make_shared<Result<T>>(std::move(result));
            executor.post(detail::make_job<U>(
                following, [input, shared_next] { return (*shared_next)(std::move(*input)); }));
        });
        return Task<U>(std::move(following));
    }

private:
    std::shared_ptr<detail::TaskState<T>> m_state;
};

// Posts `body` to `executor` and returns its task.
template <class F>
auto post_task(Executor& executor, F body) -> Task<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    auto state = std::make_shared<detail::TaskState<T>>();
    executor.post(detail::make_job<T>(state, std::move(body)));
    return Task<T>(std::move(state));
}

}  // namespace tolvane
