#pragma once
// Removing a prompt a render gave up on (it ran past the render's time
// limit): a pending prompt is deleted from the queue, a running one is
// interrupted, and one in neither list (or behind a queue that cannot be
// read) is left alone. The outcome is only logged, target "comfy": INFO
// "cancelled the abandoned ComfyUI prompt" (prompt_id, slot) or WARN "could
// not cancel the abandoned ComfyUI prompt" (prompt_id, error).
//
// Never fails: the reason comes back unchanged, for the render to fail with.
// Threads: any; blocking, within the server's request limit per request.

#include <string>
#include <string_view>

#include "imagegen/comfy/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

std::string cancel_abandoned_prompt(const ComfyServer& server, std::string_view prompt_id,
                                    std::string reason);

}  // namespace tolvane::imagegen::comfy
