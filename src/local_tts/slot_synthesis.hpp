#pragma once
// A whole text voiced by the engine in TtsState's slot: the slot's lock is held
// for the whole run, so syntheses never overlap and a long text keeps the
// engine for all its chunks.
//
// Errors: "TTS engine not loaded" when the slot is empty (engine_missing);
// the engine's text.
// Threads: blocks; call it on the blocking pool.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"

namespace tolvane::local_tts {

struct EngineSlot;

inline constexpr std::string_view ENGINE_NOT_LOADED = "TTS engine not loaded";

struct SlotSynthesisFailure {
    std::string text;
    // The slot had no engine, rather than the engine failing.
    bool engine_missing = false;
};

std::expected<TtsSamples, SlotSynthesisFailure> synthesize_in_slot(
    EngineSlot& slot, std::string_view text, std::string_view voice, float mix_ratio, float speed,
    std::optional<std::string_view> mix_voice);

}  // namespace tolvane::local_tts
