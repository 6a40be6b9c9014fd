#pragma once
// The model provider registry's command table: list_model_providers,
// save_model_provider, delete_model_provider, test_model_provider.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::model_providers {

std::span<const command::Command> command_table();

}  // namespace tolvane::model_providers
