#pragma once
// The writing-context files' command table: get_llm_context,
// save_llm_context and reset_llm_context.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::local_llm {

std::span<const command::Command> context_command_table();

}  // namespace tolvane::local_llm
