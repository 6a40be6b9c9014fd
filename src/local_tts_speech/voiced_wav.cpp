/*
 * Runs synthesis and WAV encoding as one pool job and waits for it, folding both kinds of failure
 * into one text.
 */
#include "local_tts_speech/voiced_wav.hpp"

#include <utility>

#include "infra/task.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::local_tts::speech {

TextResult<std::string> voice_to_wav(Executor& blocking, const LongTextSynthesis& synthesize,
                                     const VoiceRequest& request, std::string_view died_prefix) {
    // The reference captures hold because get() blocks until the job is over. The outer result
    // tells whether the job survived, the inner one whether the synthesis succeeded.
    Result<TextResult<std::string>> job =
        post_task(blocking, [&synthesize, &request]() -> TextResult<std::string> {
            TextResult<TtsSamples> samples = synthesize(request);
            if (!samples) return std::unexpected(std::move(samples.error()));
            if (samples->empty()) return std::unexpected<std::string>("TTS generated empty audio");
            return wav::encode_wav_pcm16(*samples, WAV_SAMPLE_RATE);
        }).get();
    if (!job) return std::unexpected(std::string(died_prefix) + job.error().message());
    return std::move(*job);
}

}  // namespace tolvane::local_tts::speech
