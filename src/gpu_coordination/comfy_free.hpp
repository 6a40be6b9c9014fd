#pragma once
// Asking the ComfyUI instance to drop the models it keeps resident (POST
// /free with unload_models), so that the card can go to something else.
// /free acts on the whole instance: dropping the models under a running job
// breaks it, and the job may belong to another client of the same box. So
// unless the caller has established idleness itself, the free reads the
// queue first and refuses while anything runs or waits, or when the queue
// cannot be read or is not the shape it should be. The instance's answer
// says nothing about memory and its clean-up is asynchronous, so the free
// confirms the release itself: free VRAM read before the request, then
// polled on the injected clock until it rises above that reading or the
// window closes.
//
// Errors: none; a busy or unreadable queue and an unreachable instance are
// fields of the FreeResult. Logs under target "gpu": INFO when the queue is
// busy, WARN when /free fails. Threads: any; a free blocks for its requests
// and the window (about 20 s at most), so run it on a thread that may wait
// (the runtime's waiting lane).

#include <chrono>
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "comfy_client/comfy_server.hpp"
#include "gpu_coordination/records.hpp"
#include "infra/cancellation_token.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

// Yes: read GET /queue first and refuse unless idle. No: the caller has
// already established idleness in its own admission decision.
enum class ConfirmIdle { No, Yes };

struct FreeTiming {
    std::chrono::milliseconds poll_interval{std::chrono::seconds(1)};
    std::chrono::milliseconds window{std::chrono::seconds(20)};
};

enum class QueueState { Idle, Busy, Unknown };

// What a GET /queue document says. Only an object whose queue_running and
// queue_pending are each missing or an array is a readable queue; anything
// else is Unknown, never Idle, since calling an unreadable queue idle is the
// one mistake that loses someone else's work.
QueueState queue_state(const nlohmann::json& queue);

// The first device's free VRAM in whole MB from /system_stats (the
// server's quick limit); none when it cannot be read or is not reported.
std::optional<std::uint64_t> read_free_vram(const imagegen::comfy::ComfyServer& server);

// One free against `server` (its quick limit for /queue and the readings,
// its request limit for /free). `abandon` stops the confirmation at its next
// sleep, for a caller that has given up on the result.
FreeResult free_comfy_models(const imagegen::comfy::ComfyServer& server, ConfirmIdle confirm,
                             const WaitableClock& clock, FreeTiming timing = {},
                             const CancellationToken& abandon = CancellationToken());

}  // namespace tolvane::gpu_coordination
