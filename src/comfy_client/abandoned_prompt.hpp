#pragma once
// Removing a prompt a render gave up on (it ran past the render's time
// limit): a pending prompt is deleted from the queue, a running one is
// interrupted, and one in neither list (or behind a queue that cannot be
// read) is left alone. The outcome is only logged, target "comfy": INFO
// "cancelled the abandoned ComfyUI prompt" (prompt_id, slot) or WARN "could
// not cancel the abandoned ComfyUI prompt" (prompt_id, error).
//
// cancel_prompt does the same for a prompt a render of an ended process
// queued (the start-up sweep finds it with its row); cancel_prompts for
// several, the pending ones first, so that interrupting the running one does
// not start a prompt that was to be deleted.
//
// Never fails: the reason comes back unchanged, for the render to fail with.
// Threads: any; blocking, within the server's request limit per request.

#include <span>
#include <string>
#include <string_view>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

void cancel_prompt(const ComfyServer& server, std::string_view prompt_id);
void cancel_prompts(const ComfyServer& server, std::span<const std::string> prompt_ids);

std::string cancel_abandoned_prompt(const ComfyServer& server, std::string_view prompt_id,
                                    std::string reason);

}  // namespace tolvane::imagegen::comfy
