#include "local_tts/tts_state.hpp"

#include <utility>

namespace tolvane::local_tts {

TtsState::TtsState(TtsStatusCell::Emitter emit)
    : status(std::make_shared<TtsStatusCell>(TtsStatus{status::Idle{}}, std::move(emit))) {}

void install_engine(EngineSlot& slot, std::shared_ptr<ZarozavEngine> engine) {
    std::shared_ptr<ZarozavEngine> replaced;
    {
        const std::lock_guard lock(slot.mutex);
        replaced = std::exchange(slot.engine, std::move(engine));
    }
    // Freed here, outside the lock: an engine and its session take a while to free.
}

void drop_engine(EngineSlot& slot) {
    install_engine(slot, nullptr);
}

}  // namespace tolvane::local_tts
