#pragma once
// The poller of one covered host: for as long as its host stays covered it
// refreshes the chat provider's probe record when it is missing or older
// than 300 s, polls the host (pool_poll.hpp), publishes the reading, and
// waits 20 s after a poll in which a backend answered. After a poll in which
// every backend failed it forgets the probe record and backs off 60 s,
// 120 s, 240 s, then 300 s, logging one warning per run of failures. The
// wait is cut into 500 ms slices so that a change to what a host holds (the
// coordination state's change counter) makes it poll again within one
// slice; a stop ends the wait at once.
//
// Errors: none reach the user; log lines under "gpu". Threads: a poller
// blocks its thread for its whole life; it only reads the change counter.

#include <chrono>
#include <cstdint>
#include <memory>

#include "comfy_client/comfy_server.hpp"
#include "gpu_coordination/bounded_client.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/poll_targets.hpp"
#include "gpu_coordination/probe.hpp"
#include "infra/cancellation_token.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::chrono::seconds POLL_INTERVAL{20};
inline constexpr std::chrono::milliseconds POLL_SLICE{500};

// The wait after the `failures`-th consecutive failed poll (at least 1).
std::chrono::seconds backoff_after(std::uint32_t failures);

struct PollerOptions {
    // Every wait and every freshness decision; must outlive the poller.
    const WaitableClock* clock = &system_waitable_clock();
    // The probe and /api/ps client's limits; tests shorten them.
    ClientLimits chat_limits = PROBE_LIMITS;
    // /system_stats runs under the quick limit.
    imagegen::comfy::ServerTimeouts comfy_timeouts;
};

// Runs until `stop` is cancelled; logs "remote GPU status poller stopped".
void run_host_poller(const PollTarget& target, const std::shared_ptr<GpuCoordinationState>& state,
                     const CancellationToken& stop, const PollerOptions& options);

}  // namespace tolvane::gpu_coordination
