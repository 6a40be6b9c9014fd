#pragma once
// Work posted under a key runs one work of the key at a time, in the order it
// was posted, on the executor it was posted with; work under other keys never
// waits for it. A work waiting for its turn holds no thread, and a key is
// forgotten once its last work has ended.
//
// A work's turn passes on once it has run and its task's continuations have
// run (so the answers of a key's works also come in order), or once its
// executor has dropped it unrun.
//
// Errors: as post_task's (task.hpp): what a work throws becomes its task's
// AppError, and a work its executor drops (shutdown) reports cancelled.
// Threads: post from any thread. An executor must outlive the works posted
// with it; work still queued when the queues are destroyed is dropped and
// reports cancelled.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "infra/executor.hpp"
#include "infra/task.hpp"

namespace tolvane {

class KeyedQueues {
public:
    KeyedQueues() = default;
    KeyedQueues(const KeyedQueues&) = delete;
    KeyedQueues& operator=(const KeyedQueues&) = delete;

    template <class F>
    auto post(std::string key, Executor& executor, F body) -> Task<std::invoke_result_t<F>> {
        using T = std::invoke_result_t<F>;
        auto state = std::make_shared<detail::TaskState<T>>();
        // The turn goes with the work and passes on when the work is gone.
        auto turn = std::make_shared<Turn>(m_lanes, key);
        auto job = detail::make_job<T>(
            state, [turn, body = std::move(body)]() mutable -> T { return body(); });
        enqueue(std::move(key), [&executor, job = std::move(job)] { executor.post(job); });
        return Task<T>(std::move(state));
    }

    // The works of the key that have not ended: the running one and those waiting.
    std::size_t pending(std::string_view key) const;

private:
    // Each key with work: the works waiting behind the one that runs.
    struct Lanes {
        std::mutex mutex;
        std::map<std::string, std::deque<std::function<void()>>, std::less<>> waiting;
    };

    class Turn {
    public:
        Turn(const std::shared_ptr<Lanes>& lanes, std::string key)
            : m_lanes(lanes), m_key(std::move(key)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

    private:
        std::weak_ptr<Lanes> m_lanes;
        std::string m_key;
    };

    void enqueue(std::string key, std::function<void()> start);

    std::shared_ptr<Lanes> m_lanes = std::make_shared<Lanes>();
};

}  // namespace tolvane
