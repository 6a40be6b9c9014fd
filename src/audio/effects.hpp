#pragma once
// The narration effects on a dry speech WAV: two ffmpeg runs, one after the
// other. The first measures the processed peak (unless normalisation is off),
// the second writes the 44.1 kHz mono 16-bit result with the gain that puts
// the peak at -1 dBFS. A missing impulse response is a warning and a dry
// result, never an error.
//
// Errors: the errors of run_ffmpeg unchanged; InternalError "effects measure
// pass failed. {stderr}" and "effects apply pass failed. {stderr}". A failed
// pass may leave a partly written output.
// Threads: as run_ffmpeg; no shared state, so runs may overlap.

#include <filesystem>
#include <string_view>

#include "audio/ffmpeg_run.hpp"
#include "audio/impulse_response.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

struct EffectsContext {
    FfmpegSidecar ffmpeg;
    ImpulseResponsePlaces impulse_responses;
};

Result<void> apply_effects(const EffectsContext& context, const std::filesystem::path& input,
                           const std::filesystem::path& output, std::string_view fx_json);

}  // namespace tolvane::audio
