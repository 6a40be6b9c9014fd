#pragma once
// Which host pool a stored chat provider belongs to: the pool one of whose
// backends has the provider's base address (byte for byte, as the poller
// wrote it, user information cut out), else the host key of its management
// root, else that of its base address. None when no address gives a key.
//
// Pure; any thread. Works on a copy of the pools (as remote_pools lists them).

#include <optional>
#include <string>
#include <vector>

#include "chat_records/model_provider.hpp"
#include "gpu_coordination/records.hpp"

namespace tolvane::gpu_coordination {

std::optional<std::string> pool_host_for_provider(const std::vector<RemotePoolInfo>& pools,
                                                  const chat::ModelProvider& provider);

}  // namespace tolvane::gpu_coordination
