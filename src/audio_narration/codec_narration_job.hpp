#pragma once
// Codec narration's blocking job: under the engine slot of the codec state,
// the lazy load (the engine stays in the slot afterwards), the reference
// recording, the generation with at most 1024 tokens a chunk and the WAV
// bytes at 24000 Hz. The heavy-service slot is the caller's.
//
// Errors (texts): "failed to load Codec engine: {}" (EngineUnavailable),
// "failed to load ref audio: {}", "Codec generation failed: {}", each with the
// engine call's text.
// Threads: the blocking pool (it waits for the engine slot).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "audio_narration/narration_failure.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"

namespace tolvane::audio {

NarrationResult<std::string> codec_narration_job(local_tts_codec::CodecTtsState& state,
                                                 const local_tts_codec::CodecServices& services,
                                                 const std::filesystem::path& reference,
                                                 std::string_view text);

}  // namespace tolvane::audio
