/*
 * Loops over one host: refresh the probe record, poll, publish, wait. Each cycle notes the change
 * counter before it polls and the wait compares against that noted value, so a differing counter
 * leads straight to the next poll. The clients are built once and reused for every cycle, while
 * probe records and readings go into the shared state. The failure count is local to the loop and
 * sets the back-off.
 */
#include "gpu_coordination/poller.hpp"

#include <algorithm>
#include <limits>

#include "gpu_coordination/pool_poll.hpp"
#include "infra/log.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view TARGET = "gpu";
constexpr std::chrono::seconds FIRST_BACKOFF{60};
constexpr std::chrono::seconds LONGEST_BACKOFF{300};

// The chat client is built even for a target without a chat; the ComfyUI client exists only when
// there is an address.
HostClients clients_for(const PollTarget& target, const PollerOptions& options) {
    HostClients clients{.comfy = {}, .chat = build_probe_client(options.chat_limits)};
    if (target.comfy_base_url)
        clients.comfy.emplace(*target.comfy_base_url, options.comfy_timeouts);
    return clients;
}

void refresh_capabilities(const BoundedClient& client, const ChatTarget& chat,
                          GpuCoordinationState& state, const Clock& clock) {
    const auto cached = state.capabilities().cached(chat.provider_id);
    if (cached && cached->is_fresh(clock.monotonic_now())) return;
    state.capabilities().store(chat.provider_id, probe_backend(client, chat.management_root,
                                                               chat.base_url, chat.api_key, clock));
}

// Sleeps slice by slice until `wait` is spent, the poller is stopped or the
// change counter moves away from `seen`. The end is a deadline, so a slice
// that ends late does not stretch the wait.
void wait_for_next_poll(std::chrono::milliseconds wait, std::uint64_t seen,
                        const GpuCoordinationState& state, const CancellationToken& stop,
                        const WaitableClock& clock) {
    const Clock::Instant end = clock.monotonic_now() + wait;
    while (state.change_counter() == seen) {
        const Clock::Instant now = clock.monotonic_now();
        if (now >= end) return;
        // The last slice is cut to the deadline: with 200 ms left it sleeps 200 ms, not 500.
        if (stop.wait_until(std::min(end, now + POLL_SLICE), clock) == WaitEnd::Cancelled) return;
    }
}

}  // namespace

std::chrono::seconds backoff_after(std::uint32_t failures) {
    // Treats 0 like 1 and caps the shift at 3: failures 1, 2 and 3 give 60, 120 and 240 s, and
    // from 4 on 60 * 8 = 480 is cut to 300.
    const std::uint32_t doublings =
        std::min<std::uint32_t>(std::max<std::uint32_t>(failures, 1) - 1, 3);
    return std::min(FIRST_BACKOFF * (1 << doublings), LONGEST_BACKOFF);
}

void run_host_poller(const PollTarget& target, const std::shared_ptr<GpuCoordinationState>& state,
                     const CancellationToken& stop, const PollerOptions& options) {
    const WaitableClock& clock = *options.clock;
    const HostClients clients = clients_for(target, options);
    std::uint32_t failures = 0;
    while (!stop.is_cancelled()) {
        // Read before the poll, not after: a change that lands while the poll is running then ends
        // the wait at once instead of being missed.
        const std::uint64_t seen = state->change_counter();
        if (target.chat) refresh_capabilities(clients.chat, *target.chat, *state, clock);
        RemotePoolInfo pool = poll_pool_once(clients, target, *state, clock.monotonic_now());
        // Taken before the publish, which moves the reading away.
        const bool succeeded = poll_succeeded(pool);
        state->published_pools().publish(std::move(pool), clock.monotonic_now());

        std::chrono::milliseconds wait = POLL_INTERVAL;
        if (succeeded) {
            failures = 0;
        } else {
            // Saturates rather than wrapping to 0, which would restart the back-off and log the
            // warning again.
            if (failures < std::numeric_limits<std::uint32_t>::max()) ++failures;
            // The next cycle probes again: the endpoint may have changed under us.
            if (target.chat) state->capabilities().forget(target.chat->provider_id);
            if (failures == 1) {
                log::write(log::Level::Warn, TARGET,
                           "remote GPU poll failed — backing off (no user-facing error)",
                           {{"host", target.key}});
            }
            wait = backoff_after(failures);
        }
        // A moved change counter cuts a back-off short too, without resetting the failure count.
        wait_for_next_poll(wait, seen, *state, stop, clock);
    }
    log::write(log::Level::Info, TARGET, "remote GPU status poller stopped",
               {{"host", target.key}});
}

}  // namespace tolvane::gpu_coordination
