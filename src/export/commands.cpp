// The export module's command table. The zip export runs on the event loop
// and answers a failure with its kind's user sentence.

#include "export/commands.hpp"

#include "command/routed.hpp"
#include "export/export_files.hpp"

namespace tolvane::export_ {
namespace {

using command::ErrorRoad;
using command::Mode;
using command::routed;

constexpr command::Command COMMANDS[] = {
    routed<&export_files>(150, "export_files", Mode::Sync, "", {"input"}, ErrorRoad::UserSentence),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::export_
