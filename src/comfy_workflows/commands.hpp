#pragma once
// The ComfyUI client's command table: the settings, the connection test, the
// workflow library, selection and creation, the installed models, loading a
// workflow onto the instance, and the interruption.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::imagegen::comfy {

std::span<const command::Command> command_table();

}  // namespace tolvane::imagegen::comfy
