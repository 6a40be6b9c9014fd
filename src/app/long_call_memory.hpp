#pragma once
// What a long call (a message of LARGE_BLOCK_BYTES or more: a large
// document's save) used goes back to the system once it has answered: its
// message and the texts decoded from it were large blocks, which the
// allocator would otherwise keep (infra/large_blocks). The give-back runs on
// the given executor, since the answering thread may be the window's and the
// give-back walks the whole heap; one waits at a time, and covers every call
// answered before it runs.
//
// Threads: the responder answers on any thread.

#include <string_view>

#include "command/command_request.hpp"
#include "infra/executor.hpp"

namespace tolvane::app {

bool is_long_call(std::string_view arguments);

// `responder`, answering as it would, then posting the give-back to `pool`,
// which outlives it.
command::Responder giving_back_once_answered(command::Responder responder, Executor& pool);

}  // namespace tolvane::app
