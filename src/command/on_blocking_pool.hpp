#pragma once
// on_blocking_pool(runtime, work): the Deferred answer of a body whose work
// grows with the user's library or project, run on the blocking pool so that
// the calling thread (the window's, for a command the page sends) only passes
// the call on. The answer is work's own; work that never ran (dropped at
// shutdown) or threw answers its AppError's display text as R's error.
// on_blocking_pool(runtime, queues, keys, work) runs work there in turn: after
// the work posted under `keys` before it has ended, and before any posted
// under `keys` after it.
// A body that returns either is Mode::Async or Mode::InOrder.

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "command/deferred.hpp"
#include "infra/keyed_queues.hpp"
#include "infra/runtime.hpp"

namespace tolvane::command {

namespace detail {

template <class R>
Deferred<R> answered_by(Task<R> work) {
    using Error = typename R::error_type;
    return Deferred<R>::after(std::move(work), [](Result<R> done) -> R {
        if (done) return std::move(*done);
        if constexpr (std::is_same_v<Error, AppError>) {
            return std::unexpected(std::move(done.error()));
        } else {
            return std::unexpected(Error(done.error().display()));
        }
    });
}

}  // namespace detail

template <class F>
auto on_blocking_pool(Runtime& runtime, F work) {
    return detail::answered_by(runtime.spawn_blocking(std::move(work)));
}

template <class F>
auto on_blocking_pool(Runtime& runtime, KeyedQueues& queues, std::vector<std::string> keys,
                      F work) {
    return detail::answered_by(
        queues.post(std::move(keys), runtime.blocking_executor(), std::move(work)));
}

}  // namespace tolvane::command
