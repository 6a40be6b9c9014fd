// The model provider registry's command table. The store commands run on the
// interface's command thread, one at a time, so two saves never interleave
// their read-change-write cycles; the endpoint test, which waits for the
// network, runs on a thread of its own.

#include "model_providers/commands.hpp"

#include <optional>
#include <string>
#include <vector>

#include "command/routed.hpp"
#include "infra/paths.hpp"
#include "model_providers/endpoint_probe.hpp"
#include "model_providers/provider_commands.hpp"

namespace tolvane::model_providers {
namespace {

using command::Mode;
using command::routed;
using command::Secrecy;

TextResult<std::vector<chat::ModelProviderPublic>> list_model_providers() {
    return model_providers::list_model_providers(paths::app_data_dir());
}

TextResult<std::string> save_model_provider(chat::SaveModelProviderInput input) {
    return model_providers::save_model_provider(input, paths::app_data_dir());
}

TextResult<void> delete_model_provider(std::string_view id) {
    return model_providers::delete_model_provider(id, paths::app_data_dir());
}

TextResult<std::vector<std::string>> test_model_provider(std::string_view base_url,
                                                         std::optional<std::string> api_key) {
    return list_endpoint_models(base_url, api_key);
}

constexpr command::Command COMMANDS[] = {
    routed<&list_model_providers>(232, "list_model_providers", Mode::Sync, "", {}),
    routed<&save_model_provider>(233, "save_model_provider", Mode::Sync, "", {"input"}),
    routed<&delete_model_provider>(234, "delete_model_provider", Mode::Sync, "", {"id"}),
    routed<&test_model_provider>(235, "test_model_provider", Mode::Waiting, "",
                                 {"base_url", {"api_key", Secrecy::Secret}}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::model_providers
