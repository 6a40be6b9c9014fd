#pragma once
// The render run: one request in, the bytes of the file the instance rendered
// for it out. run_with_admission asks GPU admission first and keeps its guard
// until the render ends; run_prompt then parses the workflow, resolves and
// uploads the pictures, injects the values, prunes a clip's unfilled slots,
// splices a compiled reference chain, opens the progress socket, queues the
// graph, follows the prompt and downloads the picked output. Every stage goes
// out as a "comfy-progress" event of the request's target, in order:
// "uploading_refs" (when there is a picture to upload), "queued", any number
// of "queued"/"running", "downloading", "done"; or "error" at any point.
//
// Errors: one sentence, the first failure met (the sentences of the steps'
// own headers, and "The workflow's output node produced a video file, not a
// still. …" for an animated output of a still render); a refusal by
// admission is its sentence, of the kind Refused with the refusal's record.
// run_with_admission has sent that sentence as the "error" event before it
// answers. An exception escaping a step ends the render like a failure: "The
// ComfyUI render stopped on an internal error: {what}".
//
// Threads: run_prompt blocks the calling thread for the whole render; every
// wait, poll and time limit reads `RenderOptions::clock`.

#include <string>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/output_download.hpp"
#include "comfy_client/progress_socket.hpp"
#include "comfy_render/prompt_following.hpp"
#include "comfy_render/render_request.hpp"
#include "infra/clock.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "infra/task.hpp"
#include "infra/tls/client_trust.hpp"

namespace tolvane {
class ManagedState;
}

namespace tolvane::imagegen::comfy {

// The fixed limits of a render; tests shorten them or drive the clock.
struct RenderOptions {
    const Clock* clock = &system_clock();
    // Runs the progress socket's reader, which waits for the whole render:
    // a thread of its own by default, so no pool worker is held.
    Executor* socket_executor = nullptr;
    ServerTimeouts timeouts;
    SocketLimits socket;
    // An https:// instance's certificate is always verified against the
    // system's store; a test may add its own authority, for the requests and
    // for the progress socket apart.
    tls::ClientTrust server_trust;
    tls::ClientTrust socket_trust;
    // The stall window and the poll cadence; the time limit is the request's.
    FollowLimits follow;
    OutputCaps caps;
};

// The limit when the request sets none.
inline constexpr std::chrono::seconds DEFAULT_RENDER_TIME_LIMIT{1800};

KindedResult<std::string> run_prompt(const ComfyRenderRequest& request,
                                     const RenderOptions& options = {});

// The whole render as one task on `executor`. Its value is the run's answer;
// the task itself fails only when the executor drops it unrun. `app` (the
// application's managed state, where GPU coordination registers its
// admission) must outlive the task.
Task<KindedResult<std::string>> run_with_admission(Executor& executor, const ManagedState& app,
                                                   ComfyRenderRequest request,
                                                   RenderOptions options = {});

}  // namespace tolvane::imagegen::comfy
