#pragma once
// The codec engine's command table: codec_check_models,
// codec_download_models, codec_delete_models, codec_generate.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::local_tts_codec {

std::span<const command::Command> command_table();

}  // namespace tolvane::local_tts_codec
