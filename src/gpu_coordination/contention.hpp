#pragma once
// The parks: a bounded, observable wait of one of this application's jobs
// behind another on the same GPU host, announced with "gpu:waiting" and
// ended with "gpu:waiting-resolved". The two sides are not alike. A chat
// send behind a render parks only after the user chose to wait, for as long
// as a render may run, and the user can cancel it; a render behind a chat
// reply this application is streaming parks on its own, briefly, since a
// reply is never cut off for a render and replies are short.
//
// A park reads the pool's in-flight count afresh on every pass through the
// reader it is given (the memory manager's, which ranks above this module),
// sleeps on the injected clock between passes, holds no lock while it
// sleeps and sends no request.
//
// Errors: none; how a park ended is its answer. Threads: any; a park blocks
// its caller for as long as it lasts, so run it on a thread that may wait
// (the runtime's waiting lane).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "gpu_coordination/records.hpp"
#include "gpu_coordination/wait_cancel.hpp"
#include "gpu_coordination/wait_events.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

struct ParkTiming {
    std::chrono::milliseconds poll_interval;
    std::chrono::milliseconds budget;
};

// The render hard cap: a chat send waits as long as a render may run.
inline constexpr ParkTiming CHAT_PARK{std::chrono::seconds(1), std::chrono::seconds(1800)};
inline constexpr ParkTiming RENDER_PARK{std::chrono::seconds(1), std::chrono::seconds(120)};

// One of this application's in-flight counts on the parked pool, 0 when the
// pool is gone.
using InFlightReader = std::function<std::uint32_t()>;

// A chat send behind a render, on `pool_host`: ends resolved as soon as
// `renders` reads 0 (the first look comes right after the announce),
// cancelled when `cancels` moved for the host after the park started, timed
// out once the budget is spent; checked in that order on every pass.
// "gpu:waiting-resolved" is sent before it returns.
GpuWaitOutcome park_chat_behind_render(const std::string& pool_host, const InFlightReader& renders,
                                       const WaitCancels& cancels, WaitEvents& events,
                                       const WaitableClock& clock, ParkTiming timing = CHAT_PARK);

// A render behind this application's chat reply on `pool_host`: sleeps one
// interval before each look at `chat_streams`, so it lasts at least one
// interval even when the reply has already finished; true when the count
// read 0 before the budget ran out. It cannot be cancelled.
bool park_render_behind_chat(const std::string& pool_host, const InFlightReader& chat_streams,
                             WaitEvents& events, const WaitableClock& clock,
                             ParkTiming timing = RENDER_PARK);

}  // namespace tolvane::gpu_coordination
