#pragma once
// Work posted under a key runs one work of the key at a time, in the order it
// was posted, on the executor it was posted with; work under other keys never
// waits for it. A key holds the keys below it ("a/b" holds "a/b/c", never
// "a/bc"), so a work under "a" waits for the works posted before it under "a"
// or below, and they for it. A work may name several keys and waits for each.
// A work waiting for its turn holds no thread, and a key is forgotten once its
// last work has ended.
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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "infra/executor.hpp"
#include "infra/task.hpp"

namespace tolvane {

class KeyedQueues {
    struct Lanes;

public:
    // A work's place in the queues of its keys: the works after it start once it is destroyed.
    class Turn {
    public:
        explicit Turn(const std::shared_ptr<Lanes>& lanes);
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

    private:
        friend class KeyedQueues;
        std::weak_ptr<Lanes> m_lanes;
        std::uint64_t m_id;
    };

    KeyedQueues() = default;
    KeyedQueues(const KeyedQueues&) = delete;
    KeyedQueues& operator=(const KeyedQueues&) = delete;

    template <class F>
    auto post(std::vector<std::string> keys, Executor& executor, F body)
        -> Task<std::invoke_result_t<F>> {
        using T = std::invoke_result_t<F>;
        auto state = std::make_shared<detail::TaskState<T>>();
        // The turn goes with the work and passes on when the work is gone.
        auto turn = std::make_shared<Turn>(m_lanes);
        const std::uint64_t id = turn->m_id;
        auto job = detail::make_job<T>(
            state, [turn, body = std::move(body)]() mutable -> T { return body(); });
        enqueue(id, std::move(keys), [&executor, job = std::move(job)] { executor.post(job); });
        return Task<T>(std::move(state));
    }
    template <class F>
    auto post(std::string key, Executor& executor, F body) {
        return post(std::vector{std::move(key)}, executor, std::move(body));
    }

    // Blocks the calling thread until the works posted before under the keys
    // have ended; the works posted after wait until the turn is destroyed.
    std::unique_ptr<Turn> wait_turn(std::vector<std::string> keys);

    // The works that a work posted now under the key would wait for, with the
    // one running: those under the key, below it or above it.
    std::size_t pending(std::string_view key) const;

private:
    // A work that has not ended; `start` is empty once the work has begun.
    struct Entry {
        std::vector<std::string> keys;
        std::function<void()> start;
        // The earlier works it met that have not ended yet.
        std::size_t waiting_for = 0;
        // The later works that wait for this one to end.
        std::vector<Entry*> met;
    };
    // A key a work not ended holds, or one above such a key: the last work
    // posted under it (none once that one has ended) and the keys one level
    // below it, viewing the names `Lanes::keys` holds.
    struct KeyNode {
        Entry* last = nullptr;
        std::unordered_set<std::string_view> below;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    struct Lanes {
        std::mutex mutex;
        std::unordered_map<std::uint64_t, Entry> entries;
        std::unordered_map<std::string, KeyNode, KeyHash, std::equal_to<>> keys;
        std::atomic<std::uint64_t> next_id{0};
    };

    void enqueue(std::uint64_t id, std::vector<std::string> keys, std::function<void()> start);

    std::shared_ptr<Lanes> m_lanes = std::make_shared<Lanes>();
};

}  // namespace tolvane
