#pragma once
// A refused job as the user reads it: render admission's verdict with the
// host it was about, the sentence each refusal puts in front of the user,
// and the typed record the refused call answers with and the refusal
// inboxes keep.
//
// Errors: none; everything here is pure. Threads: any.

#include <string>
#include <string_view>

#include "gpu_coordination/records.hpp"

namespace tolvane::gpu_coordination {

// Render admission's refusal: why, with its numbers, and on which pool host.
struct RenderRefusal {
    std::string host;
    RenderRefusalDetail detail;
};

// The sentence for the generation's error text and the render's "error" event.
std::string render_refusal_message(const RenderRefusal& refusal);

// For log lines: the case and every field by name, an unknown figure as null,
// e.g. `KeepWarm { host: "gpu-box:8188", remaining_s: 214 }`.
std::string describe(const RenderRefusal& refusal);

// Whose render was refused, in the form its progress events are routed by:
// a shot or an asset version, and the generation row being filled.
enum class RenderTarget { Shot, AssetVersion };

struct RenderRouting {
    RenderTarget target = RenderTarget::Shot;
    std::string target_id;
    std::string generation_id;
};

// The inbox record: `shotId` or `assetVersionId` (the other null) and
// `generationId` from `routing`, `retryable` for a wait on chat only, `kind`
// null; the caller sets "video" for a clip before recording it.
RenderRefusalInfo render_refusal_info(const RenderRefusal& refusal, const RenderRouting& routing);

// The chat send's error sentence when a render holds `pool_host`'s card and
// the chat model is not resident there.
std::string chat_refusal_message(std::string_view pool_host);

ChatRefusalInfo chat_refusal_info(std::string provider_id, std::string pool_host);

}  // namespace tolvane::gpu_coordination
