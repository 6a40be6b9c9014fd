/*
 * Binds each consent function to its command number, name and argument names in one constant
 * table; command_table() hands out a view of it that stays valid throughout the program.
 */
#include "telemetry/commands.hpp"

#include "command/routed.hpp"
#include "telemetry/telemetry_consent.hpp"

namespace tolvane::telemetry {
namespace {

using command::Mode;
using command::routed;

constexpr command::Command COMMANDS[] = {
    routed<&get_telemetry_consent>(27, "get_telemetry_consent", Mode::Sync, "", {}),
    routed<&set_telemetry_consent>(28, "set_telemetry_consent", Mode::Sync, "", {"consent"}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::telemetry
