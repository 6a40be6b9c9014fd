#pragma once
// Queueing a render's graph: POST /prompt with {"prompt": graph, "client_id":
// id}, so that the instance reports the job on that client's progress socket.
//
// Errors: "ComfyUI is unreachable at {base}: {error}" when the request cannot
// be sent or gets no answer (of the kind unavailable, with the server's
// record); "ComfyUI rejected the workflow ({status}):
// {body}" for a status outside 200 to 299 (an unreadable body counts as
// empty; the body is quoted up to 4 KiB); "ComfyUI returned an unreadable
// /prompt response: {reason}" for an answer that is not JSON or broke off;
// "ComfyUI's /prompt response contained no prompt_id" without a string
// `prompt_id`. Threads: any; blocking, within the server's request limit.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

// The prompt id the instance gave the job.
KindedResult<std::string> submit_prompt(const ComfyServer& server, const nlohmann::json& graph,
                                        std::string_view client_id);

}  // namespace tolvane::imagegen::comfy
