#pragma once
// The lookups that other parts make in the registry, and the interface's view
// of a stored provider. Every lookup reads the store with the lenient loader
// (provider_store.hpp) and passes its errors on; ids match byte for byte and
// the first match in stored order wins.
//
// The rules themselves (coordination-eligible, the management root) belong
// to GPU coordination, which ranks below this module and reads the registry
// through a ProviderSource; they are taken from there, not written twice.
//
// Threads: any; the lookups block on file work.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "chat_records/model_provider.hpp"
#include "chat_records/provider_records.hpp"
#include "gpu_coordination/management_root.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "infra/paths.hpp"
#include "infra/result.hpp"

namespace tolvane::model_providers {

// `coordination_enabled` exactly true and a self-hosted kind (not openai, not anthropic).
using gpu_coordination::is_coordinated;
// The override validated (none when it does not validate), else `base_url`
// without its trailing slashes and one trailing "/v1".
using gpu_coordination::management_root;

// What GPU coordination reads the registry through.
gpu_coordination::ProviderSource provider_source(
    std::filesystem::path app_dir = paths::app_data_dir());

// Enabled or not.
TextResult<std::optional<chat::ModelProvider>> find_provider(
    std::string_view id, const std::filesystem::path& app_dir = paths::app_data_dir());

// A disabled provider reads as none: chat uses only providers the user left on.
TextResult<std::optional<chat::ModelProvider>> find_enabled_provider(
    std::string_view id, const std::filesystem::path& app_dir = paths::app_data_dir());

// The first coordination-eligible provider.
TextResult<std::optional<chat::ModelProvider>> find_coordinated_provider(
    const std::filesystem::path& app_dir = paths::app_data_dir());

// Removes every entry with `id`, keeping the order of the rest; returns how many went.
std::size_t remove_provider(std::vector<chat::ModelProvider>& providers, std::string_view id);

// The key becomes `hasApiKey`; any user information that a store written
// before addresses were checked for it still holds is cut out of both
// addresses, so a password never reaches the interface.
chat::ModelProviderPublic to_public(const chat::ModelProvider& provider);

}  // namespace tolvane::model_providers
