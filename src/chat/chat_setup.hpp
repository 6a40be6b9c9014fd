#pragma once
// The chat's part of the application's set-up: the `ChatServices` a send
// reaches, built from the managed account, local models, memory manager and
// web search on the runtime's pools.
//
// Threads: the set-up hook's, once. Errors: none.

#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"

namespace tolvane::chat {

void manage_chat_services(ManagedState& state, Runtime& runtime);

}  // namespace tolvane::chat
