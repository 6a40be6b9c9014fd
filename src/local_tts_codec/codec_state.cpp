#include "local_tts_codec/codec_state.hpp"

#include <utility>

namespace tolvane::local_tts_codec {

CodecTtsState::CodecTtsState(CodecStatusCell::Emitter emit)
    : status(std::make_shared<CodecStatusCell>(CodecTtsStatus{status::Idle{}}, std::move(emit))) {}

void drop_engine(EngineSlot& engine) {
    std::shared_ptr<CodecEngine> dropped;
    {
        const std::lock_guard lock(engine.mutex);
        dropped = std::exchange(engine.engine, nullptr);
    }
    // Freed here, outside the lock: four sessions take a while to free.
}

void codec_unload_action(EngineSlot& engine, CodecStatusCell& status) {
    drop_engine(engine);
    status.set(status::Idle{}, Announce::No);
}

}  // namespace tolvane::local_tts_codec
