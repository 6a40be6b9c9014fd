#pragma once
// Following a queued prompt to its end: first over the progress socket, whose
// messages become "queued"/"running" stages, then by polling its /history
// entry (from the start when there is no socket). Both phases count against
// one time limit from the run's start; past it the prompt is cancelled on the
// instance (abandoned_prompt.hpp) and following fails with "The ComfyUI job
// ran past the {N}-minute limit and was abandoned.".
//
// Silence: after a stall window (600 s) without a socket message or with only
// unfinished polls, the queue is asked. A prompt still queued or running is
// waited for again (INFO line); a queue that cannot be read is no verdict
// either, so following waits on within the limit. A prompt in neither list is
// looked up in /history once more, so that a socket that died silently cannot
// turn a finished render into a failure: only when that entry is unfinished
// does following fail with "ComfyUI stopped reporting progress for {N}
// minutes and the job is no longer in its queue — check the instance."
// (nothing is cancelled).
//
// A /history request that fails (a dropped connection, an answer that does
// not read) is sent again a poll interval later, up to `history_retries`
// times and never past the time limit, before following fails with its text:
// one lost answer never fails a render that finished on the instance.
//
// Other errors: an execution error the socket reports for this prompt (its
// text), "The ComfyUI job was interrupted." and a failed history entry (its
// message).
//
// Threads: runs on the render's task and blocks until the end; every wait and
// every deadline reads `clock`.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/progress_channel.hpp"
#include "comfy_render/output_pick.hpp"
#include "comfy_render/progress_events.hpp"
#include "infra/clock.hpp"

namespace tolvane::imagegen::comfy {

struct FollowLimits {
    std::chrono::seconds time_limit{1800};
    std::chrono::milliseconds stall_window{std::chrono::seconds(600)};
    std::chrono::milliseconds poll_interval{500};
    // A DEBUG "still waiting" line every this many /history polls.
    std::uint32_t polls_per_report = 120;
    // How many times a failed /history request is sent again.
    std::uint32_t history_retries = 3;
};

struct PromptFollowing {
    const ComfyServer& server;
    std::string prompt_id;
    const Clock& clock;
    // The render's start: the time limit counts from here.
    Clock::Instant started;
    FollowLimits limits;
    ProgressRelay relay;
};

// The finished entry's outputs. `events` is the open socket's receiver, or
// none; it is dropped as soon as the socket phase ends, which ends its reader.
KindedResult<HistoryOutputs> follow_prompt(const PromptFollowing& following,
                                           std::optional<ProgressReceiver> events);

}  // namespace tolvane::imagegen::comfy
