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

bool is_coordinated(const chat::ModelProvider& provider) {
    return provider.coordination_enabled == true && provider.kind != chat::ProviderKind::Openai &&
           provider.kind != chat::ProviderKind::Anthropic;
}

TextResult<std::optional<chat::ModelProvider>> find_provider(const ProviderSource& source,
                                                             std::string_view id) {
    return first_of(source, [id](const chat::ModelProvider& p) { return p.id == id; });
}

TextResult<chat::ModelProvider> stored_provider(const ProviderSource& source, std::string_view id) {
    std::optional<chat::ModelProvider> found = TRY(find_provider(source, id));
    if (!found) return std::unexpected(std::string(PROVIDER_NOT_FOUND));
    return std::move(*found);
}

TextResult<std::optional<chat::ModelProvider>> find_coordinated_provider(
    const ProviderSource& source) {
    return first_of(source, is_coordinated);
}

}  // namespace tolvane::gpu_coordination
