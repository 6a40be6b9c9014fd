#pragma once
// The model download module's command table: download_model_file.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::model_download {

std::span<const command::Command> command_table();

}  // namespace tolvane::model_download
