#pragma once
// An Executor that gives each posted work a thread of its own, detached: for
// background work that waits for hours and simply ends with the process, and
// so must hold neither a worker of the runtime's pools nor their bounded wait
// at shutdown.
//
// Errors: whatever the work throws is logged (run_reporting_exceptions); a
// thread that cannot be created is logged at ERROR under target "runtime"
// and the work is destroyed unrun. Threads: post() from any thread.

#include <functional>

#include "infra/executor.hpp"

namespace tolvane {

class OwnThreadExecutor final : public Executor {
public:
    void post(std::function<void()> work) override;
};

// The process-wide one.
Executor& own_thread_executor();

}  // namespace tolvane
