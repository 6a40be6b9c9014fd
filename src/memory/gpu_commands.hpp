#pragma once
// The GPU coordination commands: probing a provider, the pool and ComfyUI GPU
// status, freeing ComfyUI and unloading the chat model, the refusal inboxes,
// and parking a chat send behind a render or cancelling that park. They reach
// coordination through the memory manager, which holds its state.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::memory {

std::span<const command::Command> gpu_command_table();

}  // namespace tolvane::memory
