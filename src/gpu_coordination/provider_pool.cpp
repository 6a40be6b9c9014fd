#include "gpu_coordination/provider_pool.hpp"

#include "gpu_coordination/host_key.hpp"
#include "gpu_coordination/management_root.hpp"
#include "gpu_coordination/user_info.hpp"

namespace tolvane::gpu_coordination {

std::optional<std::string> pool_host_for_provider(const std::vector<RemotePoolInfo>& pools,
                                                  const chat::ModelProvider& provider) {
    const std::string base_url = strip_user_info(provider.base_url);
    for (const RemotePoolInfo& pool : pools) {
        for (const RemoteBackendInfo& backend : pool.backends) {
            if (backend.base_url == base_url) return pool.host_key;
        }
    }
    if (const auto root = management_root(provider)) {
        if (auto key = host_key(*root)) return key;
    }
    return host_key(provider.base_url);
}

}  // namespace tolvane::gpu_coordination
