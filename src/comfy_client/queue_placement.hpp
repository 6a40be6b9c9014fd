#pragma once
// Where the server's queue holds a prompt, from GET /queue. A queue that
// cannot be read is Unknown, never NotQueued: a render keeps waiting on it
// (within its overall limit) instead of giving up a prompt that may still
// run.
//
// read_queue_placement never fails: a transport failure, a status outside
// 200 to 299 or a body that is not JSON is logged (WARN, target "comfy") and
// gives Unknown. Threads: any; reading blocks.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

enum class QueuePlacement { Running, Pending, NotQueued, Unknown };

// Nothing running and nothing pending: each key missing or an empty array.
bool queue_idle(const nlohmann::json& queue);

// Running when any array entry of queue_running holds the id as any of its
// string elements, else Pending for queue_pending, else NotQueued.
QueuePlacement queue_placement(const nlohmann::json& queue, std::string_view prompt_id);

QueuePlacement read_queue_placement(const ComfyServer& server, std::string_view prompt_id);

}  // namespace tolvane::imagegen::comfy
