#pragma once
// The interface's effects command: the effects on a WAV file, and when they
// fail, the raw input copied to the output, so the caller always gets a file.
//
// Errors (exact texts, no kind): "Input file not found: {input_path}" when the
// input's metadata cannot be read; "failed to copy raw audio: {e}" when the
// fallback copy fails, with Rejection::FULL_DISK_RECORD when a full disk
// (ENOSPC or EDQUOT) caused it. A failure of the effects alone is a warning
// (target "tts").
// Threads: as apply_effects.

#include <string_view>

#include "audio/effects.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

KindedResult<void> apply_audio_effects(const EffectsContext& context, std::string_view input_path,
                                       std::string_view output_path, std::string_view fx_config);

}  // namespace tolvane::audio
