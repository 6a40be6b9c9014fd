/*
 * Wraps the memory manager's acquire call in a callable that narration can use without knowing the
 * guard's type.
 */
#include "audio_narration/codec_slot.hpp"

#include "memory/manager.hpp"

namespace tolvane::audio {

std::function<TextResult<std::shared_ptr<void>>()> codec_heavy_slot(
    std::shared_ptr<memory::MemoryManager> manager) {
    return [manager = std::move(manager)]() -> TextResult<std::shared_ptr<void>> {
        auto guard = manager->acquire_heavy(memory::ServiceId::TtsCodec);
        if (!guard) return std::unexpected(memory::display_text(guard.error()));
        // The guard's own destructor still runs through shared_ptr<void>, because make_shared
        // remembers the real type.
        return std::make_shared<memory::HeavyServiceGuard>(std::move(*guard));
    };
}

}  // namespace tolvane::audio
