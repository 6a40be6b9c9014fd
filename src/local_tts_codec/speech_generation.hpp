#pragma once
// codec_generate's work: speech in the voice of a reference recording,
// written as a 24000 Hz WAV file. The heavy-service slot of tts_codec is
// taken first and held to the end, so a waiting call has neither logged nor
// changed the status; the engine slot is held on the blocking pool from the
// lazy load to the written file. The status goes generating, then ready or
// error with the text returned.
//
// The reference must lie in the voices folder or a project's audio folder,
// the output in a project's audio folder or the audio preview folder
// (audio_places.hpp); both are checked before anything else.
//
// Errors (texts): the path refusals; the memory manager's refusal; "codec
// models not downloaded. Call codec_download_models first."; "failed to
// load reference audio: {}" (unavailable, lacking the reference audio);
// "failed to load codec engine: {}"; "generation
// failed: {}"; "codec generated empty audio"; "failed to write output WAV:
// {}"; "generation panicked: {}".
// Plain lines: "[codec_tts] codec_generate called - text_len={}, ref={}",
// "[codec_tts] engine lazy-initialized", "[codec_tts] generated {} samples
// in {:.1}s".
// Threads: blocks; any but the main thread and a thread of the blocking pool.

#include <cstddef>
#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"

namespace tolvane::local_tts_codec {

inline constexpr std::size_t DEFAULT_MAX_TOKENS = 1024;

struct SpeechRequest {
    std::string_view text;
    std::string_view ref_audio_path;
    std::string_view output_path;
    std::size_t max_tokens = DEFAULT_MAX_TOKENS;
};

KindedResult<std::string> generate_speech(CodecTtsState& state, const CodecServices& services,
                                          const Clock& clock, const SpeechRequest& request);

}  // namespace tolvane::local_tts_codec
