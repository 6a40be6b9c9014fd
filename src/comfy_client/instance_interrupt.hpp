#pragma once
// Stopping what the instance is rendering right now, whoever queued it
// (POST /interrupt without a body).
//
// Errors: the server's transport failures ("Could not reach {base}: {error}",
// or "No response from {base} within {N}s."), and "ComfyUI /interrupt
// answered {status}" for a status outside 200 to 299.
// Threads: any; blocking, within the server's request limit.

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

KindedResult<void> interrupt_instance(const ComfyServer& server);

}  // namespace tolvane::imagegen::comfy
