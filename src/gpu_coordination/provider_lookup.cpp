#include "gpu_coordination/provider_lookup.hpp"

#include <algorithm>

namespace tolvane::gpu_coordination {
namespace {

template <class Wanted>
TextResult<std::optional<chat::ModelProvider>> first_of(const ProviderSource& source,
                                                        Wanted wanted) {
    std::vector<chat::ModelProvider> providers = TRY(source());
    const auto found = std::ranges::find_if(providers, wanted);
    if (found == providers.end()) return std::nullopt;
    return std::move(*found);
}

}  // namespace

TextResult<std::optional<chat::ModelProvider>> find_provider(const ProviderSource& source,
                                                             std::string_view id) {
    return first_of(source, [id](const chat::ModelProvider& p) { return p.id == id; });
}

TextResult<std::optional<chat::ModelProvider>> find_coordinated_provider(
    const ProviderSource& source) {
    return first_of(source, [](const chat::ModelProvider& p) {
        return p.coordination_enabled && p.kind != chat::ProviderKind::Openai &&
               p.kind != chat::ProviderKind::Anthropic;
    });
}

}  // namespace tolvane::gpu_coordination
