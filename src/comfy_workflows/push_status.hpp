#pragma once
// The status read behind the workflow rows: for every library workflow,
// whether the instance's saved-workflow store holds a current copy, a stale
// one or none. One listing request, then one read back per listed workflow,
// all posted to `reads` at once and applied in library order when all have
// answered.
//
// Never an error: a blank address, an unreadable library, a refused address
// or a listing that fails is `ok` false with the sentence and no entries. A
// copy that cannot be read back is "stale" (WARN "could not read a pushed
// workflow back — treating it as out of date", fields `id` and `error`); one
// that vanished since the listing is "absent".
// Threads: any but a thread of `reads`; blocks until every read has ended.

#include <filesystem>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/records.hpp"

namespace tolvane {
class Executor;
}

namespace tolvane::imagegen::comfy {

ComfyPushStatus workflow_push_status(const std::filesystem::path& app_dir, Executor& reads,
                                     ServerTimeouts timeouts = {});

}  // namespace tolvane::imagegen::comfy
