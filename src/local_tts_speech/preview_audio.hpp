#pragma once
// `zarozav_preview`: a text voiced into "preview_{ns}.wav" of the cache
// folder `tts_preview` with the speaker's effects applied, for listening
// before anything is stored. The dry voice goes to "preview_{ns}.raw.wav"
// first ({ns}: the clock's wall time in nanoseconds since the Unix epoch, 0
// before it) and is removed once the final file exists. When the effects
// fail, a WARN is logged and the dry voice is copied to the final name.
// Previews run side by side; their files are told apart by {ns}. The final
// file is kept.
//
// Errors: "Local TTS engine not ready"; the synthesis job's errors (see
// voiced_wav.hpp) with "TTS preview panicked: {e}" for a job that died;
// "failed to get app cache dir: {e}", "failed to create preview dir: {e}",
// "failed to write preview file: {e}", and "failed to copy raw preview: {e}"
// when the copy after failed effects fails (the raw file then stays). All
// are texts of their own (no kind); the folder's, the file's and the copy's
// carry Rejection::FULL_DISK_RECORD when a full disk (ENOSPC or EDQUOT)
// caused them.
// Threads: blocks the calling thread (a waiting command's own).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "local_tts/records.hpp"
#include "local_tts_speech/synthesis_services.hpp"

namespace tolvane::local_tts::speech {

inline constexpr std::string_view PREVIEW_DIR_NAME = "tts_preview";

// Applies the effects of an EffectsConfig JSON text from one WAV file to another.
using ApplyEffects =
    std::function<Result<void>(const std::filesystem::path& input,
                               const std::filesystem::path& output, std::string_view fx_json)>;

struct PreviewRequest {
    VoiceRequest voice;
    std::string fx_config;
};

// `status` is the engine's status as just read; `cache_dir` the
// application's cache folder or the reason there is none. Answers the final
// file's path as text (invalid UTF-8 replaced).
KindedResult<std::string> preview_voice(const TtsStatus& status, const PreviewRequest& request,
                                        const TextResult<std::filesystem::path>& cache_dir,
                                        const SynthesisServices& services,
                                        const ApplyEffects& apply_effects);

}  // namespace tolvane::local_tts::speech
