#pragma once
// Starting the remote GPU status pollers at set-up: the supervisor gets the
// memory manager's coordination state, its clock, and the manager's
// registration of remote services as its unload-action hook.
//
// Errors: none. Threads: the set-up hook's; the supervisor runs on a thread
// of its own for as long as the returned handle lives.

#include <memory>

#include "gpu_coordination/poller_supervisor.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "memory/manager.hpp"

namespace tolvane::app {

// `remote_chat` and `remote_comfy` registered with, and removed from, `manager`.
gpu_coordination::RemoteUnloadRegistry remote_unload_registry(
    std::shared_ptr<memory::MemoryManager> manager);

std::shared_ptr<gpu_coordination::SupervisorThread> start_remote_pollers(
    const std::shared_ptr<memory::MemoryManager>& manager,
    gpu_coordination::ProviderSource providers);

}  // namespace tolvane::app
