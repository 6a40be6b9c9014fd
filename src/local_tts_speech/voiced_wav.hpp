#pragma once
// The synthesis job of the generate and preview commands: a text of any
// length voiced on the blocking pool under the engine lock and encoded as a
// 24000 Hz 16-bit WAV, which the command awaits.
//
// Errors: the synthesis' text unchanged ("TTS engine not loaded" when no
// engine is installed); "TTS generated empty audio" when it gives no
// samples; "{died_prefix}{e}" when the job itself ends abnormally (it threw
// or the pool dropped it).
// Threads: blocks the calling thread until the job has ended; never call it
// on the blocking pool.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "local_tts/samples.hpp"

namespace tolvane::local_tts::speech {

struct VoiceRequest {
    std::string text;
    std::string voice;
    std::optional<std::string> mix_voice;
    float mix_ratio = 0.0F;
    float speed = 1.0F;
};

// Voices a whole text, holding the engine lock for all its chunks. Blocks.
using LongTextSynthesis = std::function<TextResult<TtsSamples>(const VoiceRequest& request)>;

TextResult<std::string> voice_to_wav(Executor& blocking, const LongTextSynthesis& synthesize,
                                     const VoiceRequest& request, std::string_view died_prefix);

}  // namespace tolvane::local_tts::speech
