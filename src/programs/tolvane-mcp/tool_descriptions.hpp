#pragma once
// The description each tool publishes: the agent's whole manual for it.

#include <string_view>

namespace tolvane::mcp {

// The text for a tool registered under `name`; empty for any other name.
std::string_view tool_description(std::string_view name);

}  // namespace tolvane::mcp
