#pragma once
// The zarozav engine's command table: zarozav_status, zarozav_download,
// zarozav_download_demo, zarozav_delete, zarozav_list_voices.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::local_tts {

std::span<const command::Command> command_table();

}  // namespace tolvane::local_tts
