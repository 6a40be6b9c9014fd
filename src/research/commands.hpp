#pragma once
// The web search's command table: web_search, save_brave_api_key,
// get_brave_api_key_status.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::research {

std::span<const command::Command> command_table();

}  // namespace tolvane::research
