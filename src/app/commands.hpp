#pragma once
// The application's own interface commands: the platform, the install
// information, the two shutdown commands, and the fixed answers of the local
// engines this build does not carry (unbuilt_features.hpp).

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::app {

std::span<const command::Command> command_table();

}  // namespace tolvane::app
