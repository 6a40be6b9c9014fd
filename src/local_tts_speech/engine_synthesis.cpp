/*
 * Builds the two callables through which the speech commands reach the engine, both bound to one
 * shared slot. The long-text one hands the slot to synthesize_in_slot, while the chunk one locks
 * it and calls the engine itself.
 */
#include "local_tts_speech/engine_synthesis.hpp"

#include <mutex>
#include <optional>
#include <string_view>

#include "local_tts/slot_synthesis.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts/zarozav_engine.hpp"

namespace tolvane::local_tts::speech {

LongTextSynthesis long_text_synthesis(std::shared_ptr<EngineSlot> slot) {
    return [slot = std::move(slot)](const VoiceRequest& request) -> TextResult<TtsSamples> {
        // A view into the request's own string, so the request must stay alive until the synthesis
        // returns; an absent mix voice stays absent.
        std::optional<std::string_view> mix_voice;
        if (request.mix_voice) mix_voice = *request.mix_voice;
        auto samples = synthesize_in_slot(*slot, request.text, request.voice, request.mix_ratio,
                                          request.speed, mix_voice);
        if (!samples) return std::unexpected(std::move(samples.error().text));
        return std::move(*samples);
    };
}

ChunkSynthesis chunk_synthesis(std::shared_ptr<EngineSlot> slot) {
    return [slot = std::move(slot)](std::string_view chunk, std::string_view voice,
                                    float speed) -> TextResult<TtsSamples> {
        const std::lock_guard lock(slot->mutex);
        // Checked under the lock, on each call: the callable can be built while the slot is still
        // empty.
        if (!slot->engine) return std::unexpected(std::string(ENGINE_NOT_LOADED));
        return slot->engine->synthesize(chunk, voice, 0.0F, speed, std::nullopt);
    };
}

}  // namespace tolvane::local_tts::speech
