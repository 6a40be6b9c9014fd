#pragma once
// The crash-report consent's interface commands: get_telemetry_consent and
// set_telemetry_consent.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::telemetry {

std::span<const command::Command> command_table();

}  // namespace tolvane::telemetry
