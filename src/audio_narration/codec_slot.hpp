#pragma once
// The codec engine's heavy-service slot from the memory manager, in the form
// narration takes it: a holder that gives the slot back when it goes, or
// the manager's refusal as text ("failed to acquire heavy service
// semaphore", ...). Blocks while another heavy service holds the slot.

#include <memory>

#include "audio_narration/narration_services.hpp"

namespace tolvane::memory {
class MemoryManager;
}

namespace tolvane::audio {

std::function<TextResult<std::shared_ptr<void>>()> codec_heavy_slot(
    std::shared_ptr<memory::MemoryManager> manager);

}  // namespace tolvane::audio
