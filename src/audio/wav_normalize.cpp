/*
 * Decides from the header alone whether a file can be copied as it stands or has to go through
 * ffmpeg. Both ways replace an existing output.
 */
#include "audio/wav_normalize.hpp"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <vector>

#include "audio/wav_header.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

// A failed read is false at the first test, so the header fields are not touched and the file goes
// to ffmpeg.
bool in_narration_format(const Result<WavHeader>& header) {
    return header && header->sample_rate == 44100 && header->channels == 1 &&
           header->bits_per_sample == 16;
}

}  // namespace

Result<void> normalize_wav_44k(const FfmpegSidecar& ffmpeg, const fs::path& input,
                               const fs::path& output) {
    // A header that cannot be read is left for ffmpeg to judge.
    if (in_narration_format(read_wav_header(input))) {
        std::error_code error;
        fs::copy_file(input, output, fs::copy_options::overwrite_existing, error);
        if (error) return std::unexpected(AppError(IoError::from_error_code(error)));
        return {};
    }
    // Without -nostdin ffmpeg could read the application's own input, and without -y it would not
    // replace an existing output.
    std::vector<std::string> args = {"-nostdin", "-y"};
    std::ranges::move(ffmpeg_input_args(input), std::back_inserter(args));
    args.insert(args.end(), {"-af", "aresample=44100,aformat=channel_layouts=mono", "-c:a",
                             "pcm_s16le", "-ar", "44100", "-ac", "1", ffmpeg_path_text(output)});
    const FfmpegOutput run = TRY(run_ffmpeg(ffmpeg, std::move(args)));
    // TRY has already returned run_ffmpeg's own errors; this is a run that ended without success.
    if (!run.success) {
        return std::unexpected(failed_run("resample failed", run));
    }
    return {};
}

}  // namespace tolvane::audio
