#pragma once
// The audio export's command table: get_export_audio_manifest, export_audio.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::export_::audio {

std::span<const command::Command> command_table();

}  // namespace tolvane::export_::audio
