/*
 * Runs one synthesis under the slot's mutex and tells an empty slot apart from an engine error.
 */
#include "local_tts/slot_synthesis.hpp"

#include <mutex>
#include <string>

#include "local_tts/long_text.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts/zarozav_engine.hpp"

namespace tolvane::local_tts {

std::expected<TtsSamples, SlotSynthesisFailure> synthesize_in_slot(
    EngineSlot& slot, std::string_view text, std::string_view voice, float mix_ratio, float speed,
    std::optional<std::string_view> mix_voice) {
    // Taken before the engine is tested, so code that empties the slot under this mutex cannot do
    // so between the test and the synthesis.
    const std::lock_guard lock(slot.mutex);
    if (!slot.engine) {
        return std::unexpected(
            SlotSynthesisFailure{.text = std::string(ENGINE_NOT_LOADED), .engine_missing = true});
    }
    auto samples = synthesize_long_text(*slot.engine, text, voice, mix_ratio, speed, mix_voice);
    // engine_missing keeps its default of false here, marking the engine's own failure.
    if (!samples) return std::unexpected(SlotSynthesisFailure{.text = std::move(samples.error())});
    return std::move(*samples);
}

}  // namespace tolvane::local_tts
