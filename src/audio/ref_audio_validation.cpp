#include "audio/ref_audio_validation.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <fmt/format.h>

#include "infra/file_bytes.hpp"
#include "local_tts/reference_wav.hpp"
#include "wav/wav_layout.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

constexpr double MIN_SECONDS = 5.0;
constexpr std::string_view NOT_WAV = "Not a valid WAV file. Please select a .wav audio file.";

// A check the recording fails: the user's own input, which its sentence explains.
std::unexpected<Rejection> refused_recording(std::string sentence) {
    return std::unexpected(Rejection(std::move(sentence), ErrorKind::InvalidInput));
}

// The checks after the header has been read: the sample format, then the duration.
KindedResult<RefAudioValidation> check_ref_audio_layout(const wav::WavLayout& layout,
                                                        std::uint64_t file_size) {
    const bool is_float = layout.encoding == wav::WavEncoding::Float;
    if (layout.bits != (is_float ? 32 : 16)) {
        return refused_recording(fmt::format(
            "Unsupported format ({}-bit {}). Please use 16-bit PCM or 32-bit float WAV.",
            layout.bits, is_float ? "Float" : "Int"));
    }
    const double duration = wav::wav_duration_seconds(layout);
    if (duration < MIN_SECONDS) {
        return refused_recording(
            fmt::format("Audio is too short ({:.1f}s). Minimum is 5 seconds.", duration));
    }
    if (duration > local_tts::REFERENCE_MAX_SECONDS) {
        return refused_recording(local_tts::reference_too_long(duration));
    }
    return RefAudioValidation{.duration_secs = duration,
                              .file_size_bytes = file_size,
                              .sample_rate = layout.sample_rate,
                              .channels = layout.channels,
                              .bits_per_sample = layout.bits};
}

}  // namespace

KindedResult<RefAudioValidation> validate_ref_audio(std::string_view path_text) {
    const fs::path path(path_text);
    // One look gives both the existence and the size, so "Cannot read file"
    // has nothing left to report that this does not.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::unexpected("File not found.");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > REF_AUDIO_MAX_BYTES) {
        return refused_recording(fmt::format("File is too large ({:.1f} MB). Maximum is 50 MB.",
                                             static_cast<double>(size) / 1'048'576.0));
    }

    // The cap also refuses a file that grew past the limit since its size was read.
    const auto bytes = read_file_bytes(path, REF_AUDIO_MAX_BYTES);
    if (!bytes) return refused_recording(std::string(NOT_WAV));
    return check_ref_audio_bytes(*bytes);
}

KindedResult<RefAudioValidation> check_ref_audio_bytes(std::string_view bytes) {
    const auto layout = wav::read_wav_layout(bytes);
    if (!layout && layout.error().cause == wav::WavLayoutError::Cause::SampleRate) {
        return refused_recording(fmt::format(
            "Unsupported format ({} Hz sample rate). Please use a recording of {} to {} Hz.",
            layout.error().sample_rate, wav::WAV_MIN_SAMPLE_RATE, wav::WAV_MAX_SAMPLE_RATE));
    }
    if (!layout) return refused_recording(std::string(NOT_WAV));
    return check_ref_audio_layout(*layout, bytes.size());
}

}  // namespace tolvane::audio
