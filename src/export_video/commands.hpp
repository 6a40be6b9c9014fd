#pragma once
// The storyboard video export's command table: export_storyboard_video.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::export_::video {

std::span<const command::Command> command_table();

}  // namespace tolvane::export_::video
