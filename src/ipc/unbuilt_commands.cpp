#include "ipc/unbuilt_commands.hpp"

#include <array>

namespace tolvane::ipc {

// The group tables, one per feature file.
std::span<const command::Command> projects_commands();

std::span<const std::span<const command::Command>> unbuilt_command_tables() {
    static const std::array TABLES = {
        projects_commands(),
    };
    return TABLES;
}

}  // namespace tolvane::ipc
