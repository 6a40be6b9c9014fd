#pragma once
// The knowledge base's and the chat's heavy work runs as one task on the
// blocking pool while the caller waits. A task that does not run to its end
// (it threw, or the pool dropped it at shutdown) answers
// "blocking task panicked: " and the runtime's reason, so every caller words
// that failure alike.
//
// Threads: any thread but one of `blocking`'s.

#include <string>
#include <type_traits>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "infra/task.hpp"

namespace tolvane::embedding {

std::string blocking_task_failure(const AppError& error);

// `work` answers a TextResult or a KindedResult; so does the call.
template <class F>
auto run_blocking(Executor& blocking, F work) -> std::invoke_result_t<F> {
    auto finished = post_task(blocking, std::move(work)).get();
    if (!finished) return std::unexpected(blocking_task_failure(finished.error()));
    return std::move(*finished);
}

}  // namespace tolvane::embedding
