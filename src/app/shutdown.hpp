#pragma once
// Orderly shutdown. The interface calls `shutdown_prepare` (flags raised,
// local models released while the window still answers), then
// `shutdown_exit` (the shell is asked to end the loop with status 0). The
// exit handling runs on the shell's exit event however the run ends (the
// shutdown commands, the process facility, the last window closed) and is the
// safety net: it flushes the pending project timestamps and raises the
// shutting-down flag. Engines add their releases to both as they land.
//
// Every wait at exit is bounded, so a stuck flush can delay the exit but
// never stop it.
//
// Threads: the commands answer later (shutdown_prepare, which waits for the
// engines, on a thread of its own); handle_run_event on the
// event-loop thread. Errors: none; every failure is logged.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/engine_release.hpp"
#include "shell/run_event.hpp"

namespace tolvane::project {
class DirtyTimestamps;
}

namespace tolvane::mcp_socket {
class BridgeServer;
}

namespace tolvane::app {

// The process-wide shutting-down flag: false at set-up, raised by
// shutdown_prepare and by the exit handling, never lowered. Readers refuse
// heavy work with "App is shutting down" once it is up.
//
// The engines' parts (infra/engine_release.hpp) are given by their modules'
// set-up steps: every engine's abort flags are raised first, so running work
// stops at its next check, then each engine's loaded models are dropped in
// the order registered.
struct ShutdownState {
    std::shared_ptr<std::atomic<bool>> shutting_down = std::make_shared<std::atomic<bool>>(false);
    std::vector<EngineRelease> engines;

    bool is_shutting_down() const { return shutting_down->load(); }
};

// The shell's exit request, injected into shutdown_exit (any thread).
struct ExitRequest {
    std::function<void(int code)> request_exit;
};

// Logs "shutdown_prepare started", raises the flag, releases the engines,
// logs "shutdown_prepare complete" (INFO, target `shutdown`). No wait is
// bounded: the window still answers meanwhile.
void shutdown_prepare(ShutdownState& state);

// Logs "shutdown_exit requested — exiting app" and asks the shell to exit with 0.
void shutdown_exit(const ExitRequest& exit);

struct ExitHandlingOptions {
    // How long the exit waits for the pending project timestamps to be written.
    std::chrono::milliseconds flush_bound{5000};
    // The clock the bound is measured on.
    const Clock* clock = &system_clock();
};

// What the exit handling acts on: the states the set-up hook registered, held
// by shared handle so that a flush the exit stops waiting for still owns its
// state. A null handle is a state that was never registered and is skipped.
struct ExitTargets {
    // Null while the tool bridge is off.
    std::shared_ptr<mcp_socket::BridgeServer> bridge;
    std::shared_ptr<project::DirtyTimestamps> dirty;
    std::shared_ptr<ShutdownState> shutdown;
};

// On RunEvent::Exit: stops the tool bridge (its socket removed), flushes the
// pending project timestamps, raises the shutting-down flag and releases the
// engines (each step within the bound; what still runs then is left to end
// with the process). Every other run event is ignored. Returns false when a
// bounded wait ran out.
bool handle_run_event(const ExitTargets& targets, shell::RunEvent event,
                      const ExitHandlingOptions& options = {});

// One step of the exit handling; `run` answers false when its bounded wait
// ran out (and logs it).
struct ExitStep {
    std::string_view name;
    std::function<bool(const ExitHandlingOptions& options)> run;
};

// The exit handling's steps for these targets, in the order handle_run_event
// runs them; a null target's step is left out.
std::vector<ExitStep> exit_steps(const ExitTargets& targets);

// Runs `work` on a thread of its own and waits up to `bound` on `clock` for it;
// false when it was still running then (it goes on, detached, owning what it
// captured).
bool run_bounded(std::function<void()> work, std::chrono::milliseconds bound,
                 const Clock& clock = system_clock());

}  // namespace tolvane::app
