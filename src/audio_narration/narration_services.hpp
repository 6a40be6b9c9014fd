#pragma once
// What a narration calls outside the paragraph store, handed in by the
// set-up hook so that narration and its tests do not depend on a loaded
// model or on the ffmpeg sidecar.
//
// The engine jobs block and are run on the blocking pool; each returns the
// bytes of a 24000 Hz mono 16-bit WAV or its error text. The effect calls
// block on the sidecar and write `output` or fail with their display text.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio_narration/narration_failure.hpp"
#include "infra/clock.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

struct ZarozavRequest {
    std::string_view text;
    std::string_view voice;
    std::optional<std::string> mix_voice;
    float mix_ratio = 0.0F;
    float speed = 1.0F;
};

struct NarrationEngines {
    // Whether the zarozav engine's status reads ready (a look at the status only).
    std::function<bool()> zarozav_ready;
    // Speaks under the zarozav engine lock; "TTS engine not loaded" without an
    // engine, with the cause EngineUnavailable.
    std::function<NarrationResult<std::string>(const ZarozavRequest& request)> zarozav_job;
    // Waits for the memory manager's heavy-service slot of the codec engine;
    // the slot is given back when the returned holder goes. Errors are the
    // manager's texts.
    std::function<TextResult<std::shared_ptr<void>>()> acquire_codec_slot;
    // Speaks in the voice of the reference recording under the codec engine
    // lock, loading the engine first when its slot is empty (a failed load has
    // the cause EngineUnavailable).
    std::function<NarrationResult<std::string>(const std::filesystem::path& reference,
                                               std::string_view text)>
        codec_job;
};

struct NarrationEffects {
    // The speaker's effect chain, writing 44.1 kHz mono 16-bit.
    std::function<TextResult<void>(const std::filesystem::path& input,
                                   const std::filesystem::path& output,
                                   std::string_view effects_config)>
        apply_effects;
    // The plain 44.1 kHz conversion.
    std::function<TextResult<void>(const std::filesystem::path& input,
                                   const std::filesystem::path& output)>
        normalize_44k;
};

struct NarrationServices {
    NarrationEngines engines;
    NarrationEffects effects;
    // The shared reference recordings' folder.
    std::filesystem::path voices_dir;
    Executor* blocking = nullptr;
    const Clock* clock = nullptr;
};

}  // namespace tolvane::audio
