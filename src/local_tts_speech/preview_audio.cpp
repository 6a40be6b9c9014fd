/*
 * Voices a text, then writes it to disk in two steps, dry file first and effects from there into
 * the final file. Both names carry the same stamp, and a failure of the effects alone still yields
 * a playable preview.
 */
#include "local_tts_speech/preview_audio.hpp"

#include <chrono>
#include <system_error>

#include "infra/atomic_write.hpp"
#include "infra/log.hpp"
#include "infra/utf8.hpp"
#include "local_tts_speech/readiness.hpp"

namespace tolvane::local_tts::speech {
namespace {

namespace fs = std::filesystem;

std::string preview_stamp(const Clock& clock) {
    const auto since_epoch = clock.now().time_since_epoch();
    // One and a half seconds after the epoch gives "1500000000". A clock set before the epoch is
    // clamped to 0, which keeps a minus sign out of the file names.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return std::to_string(ns < 0 ? 0 : ns);
}

}  // namespace

KindedResult<std::string> preview_voice(const TtsStatus& status, const PreviewRequest& request,
                                        const TextResult<fs::path>& cache_dir,
                                        const SynthesisServices& services,
                                        const ApplyEffects& apply_effects) {
    if (auto ready = require_ready(status); !ready) return std::unexpected(ready.error());
    TextResult<std::string> wav = voice_to_wav(services.blocking, services.synthesize,
                                               request.voice, "TTS preview panicked: ");
    if (!wav) return std::unexpected(std::move(wav.error()));

    // Looked at only now, so a synthesis error is reported ahead of a missing cache folder.
    if (!cache_dir) return std::unexpected("failed to get app cache dir: " + cache_dir.error());
    const fs::path folder = *cache_dir / PREVIEW_DIR_NAME;
    // create_directories also returns false when the folder already exists; only a set error code
    // means failure.
    if (std::error_code error; !fs::create_directories(folder, error) && error) {
        return std::unexpected(Rejection::refused_by_os("failed to create preview dir: ", error));
    }

    const std::string stamp = preview_stamp(services.clock);
    const fs::path raw = folder / ("preview_" + stamp + ".raw.wav");
    const fs::path final_file = folder / ("preview_" + stamp + ".wav");
    if (auto written = write_file_atomically(raw, *wav); !written) {
        return std::unexpected(Rejection::app_failure(
            "failed to write preview file: " + written.error().message(), written.error()));
    }
    if (auto applied = apply_effects(raw, final_file, request.fx_config); !applied) {
        log::write(log::Level::Warn, "tts", "zarozav_preview: effects failed, using raw audio",
                   {{"error", applied.error().display()}});
        // Overwriting matters because the failed effects may have left a partial file under the
        // final name, which would otherwise make the copy fail.
        if (std::error_code error;
            !fs::copy_file(raw, final_file, fs::copy_options::overwrite_existing, error)) {
            return std::unexpected(Rejection::refused_by_os("failed to copy raw preview: ", error));
        }
    }
    // The final file is complete by now, so a leftover raw file is not worth failing the command
    // for.
    std::error_code ignored;
    fs::remove(raw, ignored);
    return utf8::to_lossy(final_file.string());
}

}  // namespace tolvane::local_tts::speech
