/*
 * Runs each posted piece of work on a new detached thread, so pieces may overlap and finish in any
 * order.
 */
#include "infra/own_thread_executor.hpp"

#include <system_error>
#include <thread>

#include "infra/log.hpp"
#include "infra/task.hpp"

namespace tolvane {

void OwnThreadExecutor::post(std::function<void()> work) {
    try {
        std::thread([work = std::move(work)] { run_reporting_exceptions(work); }).detach();
    } catch (const std::system_error& error) {
        // Reached when the system cannot start a thread; the work is then not run.
        log::error("runtime", "background thread not started: {}", error.what());
    }
}

Executor& own_thread_executor() {
    static OwnThreadExecutor executor;
    return executor;
}

}  // namespace tolvane
