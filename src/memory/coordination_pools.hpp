#pragma once
// The memory manager's host pools as GPU coordination's admission asks for
// them (gpu_coordination/pool_access.hpp): every call is one call of the
// manager, so its locks and their order are the manager's own.
//
// Errors: a closed slot is SlotClosed; nothing else fails. Threads: any.

#include <memory>

#include "gpu_coordination/pool_access.hpp"
#include "memory/manager.hpp"

namespace tolvane::memory {

std::shared_ptr<gpu_coordination::PoolAccess> coordination_pools(
    std::shared_ptr<MemoryManager> manager);

}  // namespace tolvane::memory
