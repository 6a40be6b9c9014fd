/*
 * Stops the app's background work, either at the interface's command or when the shell's event
 * loop exits. The command path raises the flag and releases the engines on the calling thread,
 * however long that takes. The exit path turns the targets into a list of steps and runs each
 * one's blocking part through run_bounded, which gives up the wait but not the work. Both paths
 * can run in one process, so the release can be reached twice.
 */
#include "app/shutdown.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "infra/log.hpp"
#include "mcp_socket/bridge_lifecycle.hpp"
#include "project/dirty_timestamps.hpp"

namespace tolvane::app {
namespace {

constexpr std::string_view TARGET = "shutdown";
// The longest real sleep between two readings of the clock, so that a clock
// other than the real one is seen to move.
constexpr auto CLOCK_READING_INTERVAL = std::chrono::milliseconds(10);

// Two passes rather than one: in a single loop a later engine would go on working while an earlier
// one dropped its models.
void release_engines(const ShutdownState& state) {
    for (const EngineRelease& engine : state.engines) engine.raise_abort_flags();
    for (const EngineRelease& engine : state.engines) engine.drop_models();
}

}  // namespace

void shutdown_prepare(ShutdownState& state) {
    log::info(TARGET, "shutdown_prepare started");
    state.shutting_down->store(true);
    release_engines(state);
    log::info(TARGET, "shutdown_prepare complete");
}

void shutdown_exit(const ExitRequest& exit) {
    log::info(TARGET, "shutdown_exit requested — exiting app");
    exit.request_exit(0);
}

bool run_bounded(std::function<void()> work, std::chrono::milliseconds bound, const Clock& clock) {
    // Shared by the waiter and the worker, so a worker that finishes after the wait was given up
    // still has a live mutex and flag to write to.
    struct Done {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    // The bound starts before the work does.
    const Clock::Instant deadline = clock.monotonic_now() + bound;
    auto done = std::make_shared<Done>();
    std::thread([done, work = std::move(work)] {
        work();
        {
            std::lock_guard lock(done->mutex);
            done->done = true;
        }
        done->finished.notify_all();
    }).detach();
    std::unique_lock lock(done->mutex);
    // `done` is read before the clock, so finished work counts as in time even if the bound has
    // just passed. With a bound of 25 ms on the real clock the waits are about 10, 10 and 5 ms. A
    // spurious wake just goes round again.
    while (!done->done) {
        const auto left = deadline - clock.monotonic_now();
        if (left <= Clock::Instant::duration::zero()) return false;
        done->finished.wait_for(lock,
                                std::min<Clock::Instant::duration>(left, CLOCK_READING_INTERVAL));
    }
    return true;
}

std::vector<ExitStep> exit_steps(const ExitTargets& targets) {
    std::vector<ExitStep> steps;
    // The bridge goes first, so no agent call lands while the timestamps are written.
    if (targets.bridge != nullptr) {
        steps.push_back({"mcp_socket: stop the tool bridge",
                         [bridge = targets.bridge](const ExitHandlingOptions& options) {
                             // The inner lambda copies the handle, since it may outlive this step
                             // and the targets.
                             if (run_bounded([bridge] { mcp_socket::stop_bridge(*bridge); },
                                             options.flush_bound, *options.clock)) {
                                 return true;
                             }
                             log::warn(TARGET,
                                       "tool bridge requests still in flight after {} ms; exiting",
                                       options.flush_bound.count());
                             return false;
                         }});
    }
    if (targets.dirty != nullptr) {
        steps.push_back({"project: write the pending timestamps",
                         [dirty = targets.dirty](const ExitHandlingOptions& options) {
                             if (run_bounded([dirty] { dirty->flush_all(); }, options.flush_bound,
                                             *options.clock)) {
                                 return true;
                             }
                             log::warn(TARGET,
                                       "pending project timestamps not written within {} ms; "
                                       "exiting",
                                       options.flush_bound.count());
                             return false;
                         }});
    }
    if (targets.shutdown != nullptr) {
        steps.push_back({"app: shutting-down flag and the engines' release",
                         [shutdown = targets.shutdown](const ExitHandlingOptions& options) {
                             // Raised outside the bounded part, so it is up even when the release
                             // runs out of time.
                             shutdown->shutting_down->store(true);
                             if (run_bounded([shutdown] { release_engines(*shutdown); },
                                             options.flush_bound, *options.clock)) {
                                 return true;
                             }
                             log::warn(TARGET, "local models not released within {} ms; exiting",
                                       options.flush_bound.count());
                             return false;
                         }});
    }
    return steps;
}

bool handle_run_event(const ExitTargets& targets, shell::RunEvent event,
                      const ExitHandlingOptions& options) {
    if (event != shell::RunEvent::Exit) return true;
    bool in_time = true;
    // The bound starts anew for each step: with the default 5000 ms and all three targets set, the
    // waits can add up to about 15 seconds.
    for (const ExitStep& step : exit_steps(targets)) {
        // Run before the results are combined, so a step that ran out of time doesn't keep the
        // later ones from running.
        const bool step_in_time = step.run(options);
        in_time = in_time && step_in_time;
    }
    return in_time;
}

}  // namespace tolvane::app
