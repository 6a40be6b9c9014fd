#pragma once
// Looking up stored chat providers. The provider list is read through a
// source on every call, nothing cached, so an edit in the settings is seen by
// the next look-up; the source's error text (an unreadable provider file, a
// missing file key) is handed on as it is.
//
// Threads: any; the calls block for as long as the source does.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "chat_records/model_provider.hpp"
#include "infra/result.hpp"

namespace tolvane::gpu_coordination {

// The stored providers in stored order, or the store's error text.
using ProviderSource = std::function<TextResult<std::vector<chat::ModelProvider>>()>;

inline constexpr std::string_view PROVIDER_NOT_FOUND = "Provider not found.";

// Opted into coordination and not of a hosted kind (openai, anthropic); the
// provider's `enabled` flag is not looked at.
bool is_coordinated(const chat::ModelProvider& provider);

// The provider whose id equals `id` byte for byte; none when no provider has it.
TextResult<std::optional<chat::ModelProvider>> find_provider(const ProviderSource& source,
                                                             std::string_view id);
// The same for a caller that needs the provider: an unknown id fails with
// PROVIDER_NOT_FOUND.
TextResult<chat::ModelProvider> stored_provider(const ProviderSource& source, std::string_view id);

// The first provider, in stored order, that is_coordinated.
TextResult<std::optional<chat::ModelProvider>> find_coordinated_provider(
    const ProviderSource& source);

}  // namespace tolvane::gpu_coordination
