/*
 * Turns a WAV file into mono samples in fixed stages, where the first stage to fail returns its
 * message and the later ones never run.
 */
#include "local_tts/reference_wav.hpp"

#include <vector>

#include <fmt/format.h>

#include "infra/file_bytes.hpp"
#include "local_tts/resample.hpp"
#include "wav/wav_layout.hpp"
#include "wav/wav_samples.hpp"

namespace tolvane::local_tts {

std::string reference_too_long(double seconds) {
    return fmt::format("Audio is too long ({:.1f}s). Maximum is 15 seconds.", seconds);
}

TextResult<TtsSamples> load_wav_mono_24k(const std::filesystem::path& path) {
    const auto bytes = read_file_bytes(path);
    if (!bytes) return std::unexpected("failed to open WAV file: " + bytes.error().message());
    const auto layout = wav::read_wav_layout(*bytes);
    if (!layout) return std::unexpected("failed to open WAV file: " + layout.error().reason);
    // The comparison is strict: exactly 15.0 seconds passes, while 15.26 is refused as "15.3s".
    if (const double seconds = wav::wav_duration_seconds(*layout); seconds > REFERENCE_MAX_SECONDS)
        return std::unexpected(reference_too_long(seconds));
    std::vector<float> samples = TRY(wav::read_wav_samples(*bytes, *layout));
    // Mixing comes before resampling because the resampler treats its input as one channel.
    wav::mix_to_mono(samples, layout->channels);
    if (layout->sample_rate == WAV_SAMPLE_RATE) return samples;

    const auto resampler = SincResampler::create(layout->sample_rate, WAV_SAMPLE_RATE);
    if (!resampler) return std::unexpected("resampler init error: " + resampler.error());
    // Very short input succeeds with an empty list: at 48000 Hz, 131 samples or fewer yield none.
    return resampler->process(samples);
}

}  // namespace tolvane::local_tts
