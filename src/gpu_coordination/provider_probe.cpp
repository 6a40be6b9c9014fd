#include "gpu_coordination/provider_probe.hpp"

#include "gpu_coordination/management_root.hpp"

namespace tolvane::gpu_coordination {

TextResult<BackendCapabilitiesPublic> probe_provider(CapabilityRegistry& registry,
                                                     const ProviderSource& providers,
                                                     std::string_view provider_id,
                                                     const Clock& clock, ClientLimits limits) {
    const chat::ModelProvider provider = TRY(stored_provider(providers, provider_id));
    if (!is_coordinated(provider)) return uncoordinated_view(provider.id);
    BackendCapabilities record =
        probe_backend(build_probe_client(limits), management_root(provider), provider.base_url,
                      provider.api_key, clock);
    // Judged as of its own probe: the badge describes the answer just received.
    BackendCapabilitiesPublic view = public_view(provider.id, record, record.probed_at);
    registry.store(provider.id, std::move(record));
    return view;
}

}  // namespace tolvane::gpu_coordination
