#pragma once
// `zarozav_generate`: a text voiced for one of a project's speakers and filed
// as that speaker's audio file (the WAV in the project's audio folder and its
// audio_files row). A speaker whose name cannot be read is filed as
// "Unknown"; the row keeps the mix ratio as given (absent stays absent)
// while the synthesis reads an absent one as 0.
//
// Errors: "Local TTS engine not ready"; the synthesis job's errors (see
// voiced_wav.hpp) with "TTS generation panicked: {e}" for a job that died;
// the AppError display text, with its kind, when the file cannot be filed
// ("Database error: ..." for a refused row).
// Threads: blocks the calling thread (a waiting command's own).

#include <optional>
#include <string>

#include "audio/records.hpp"
#include "infra/rejection.hpp"
#include "local_tts/records.hpp"
#include "local_tts_speech/synthesis_services.hpp"

namespace tolvane::local_tts::speech {

struct GenerateRequest {
    std::string project_id;
    std::string speaker_id;
    std::string text;
    std::string voice;
    std::optional<std::string> mix_voice;
    std::optional<float> mix_ratio;
    float speed = 1.0F;
};

// `status` is the engine's status as just read.
KindedResult<audio::AudioFile> generate_speaker_audio(const TtsStatus& status,
                                                      const GenerateRequest& request,
                                                      const SynthesisServices& services);

}  // namespace tolvane::local_tts::speech
