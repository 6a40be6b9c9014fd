#pragma once
// on_blocking_pool(runtime, work): the Deferred answer of a body whose work
// grows with the user's library or project, run on the blocking pool so that
// the calling thread (the window's, for a command the page sends) only passes
// the call on. The answer is work's own; work that never ran (dropped at
// shutdown) or threw answers its AppError's display text as R's error.
// A body that returns this is Mode::Async.

#include <type_traits>
#include <utility>

#include "command/deferred.hpp"
#include "infra/runtime.hpp"

namespace tolvane::command {

template <class F>
auto on_blocking_pool(Runtime& runtime, F work) {
    using R = std::invoke_result_t<F&>;
    using Error = typename R::error_type;
    return Deferred<R>::after(runtime.spawn_blocking(std::move(work)), [](Result<R> done) -> R {
        if (done) return std::move(*done);
        if constexpr (std::is_same_v<Error, AppError>) {
            return std::unexpected(std::move(done.error()));
        } else {
            return std::unexpected(Error(done.error().display()));
        }
    });
}

}  // namespace tolvane::command
