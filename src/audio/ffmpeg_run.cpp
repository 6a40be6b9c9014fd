#include "audio/ffmpeg_run.hpp"

#include <system_error>

#include <fmt/format.h>

#include "infra/child_handle.hpp"
#include "infra/child_process.hpp"
#include "infra/task.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

// Replacing invalid bytes may lengthen the text again, so the bound follows the decoding.
std::string error_text(std::string_view raw) {
    const std::string text = utf8::to_lossy(raw);
    return std::string(trim_unicode_space(utf8::suffix(text, FFMPEG_STDERR_LIMIT)));
}

}  // namespace

FfmpegSidecar ffmpeg_sidecar(Executor& blocking) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return {.program = std::unexpected(error.message()), .blocking = blocking};
    return {.program = self.parent_path() / "tolvane-ffmpeg", .blocking = blocking};
}

std::string ffmpeg_path_text(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return "file:" + utf8::to_lossy((error ? path : absolute).native());
}

std::vector<std::string> ffmpeg_input_args(const fs::path& path) {
    return {"-protocol_whitelist", "file", "-i", ffmpeg_path_text(path)};
}

Result<FfmpegOutput> run_ffmpeg(const FfmpegSidecar& ffmpeg, std::vector<std::string> args) {
    if (!ffmpeg.program) {
        return std::unexpected(AppError::internal(
            fmt::format("ffmpeg sidecar not found: {}", ffmpeg.program.error())));
    }
    std::vector<std::string> argv{ffmpeg.program->string()};
    argv.insert(argv.end(), std::make_move_iterator(args.begin()),
                std::make_move_iterator(args.end()));
    auto ended =
        TRY(post_task(ffmpeg.blocking, [argv = std::move(argv)] {
                return run_child_process({.argv = argv, .tail_bytes = FFMPEG_STDERR_LIMIT});
            }).get());
    if (!ended) {
        if (ended.error().stage == ChildProcessError::Stage::Start) {
            return std::unexpected(AppError::internal(
                fmt::format("failed to start ffmpeg: {}", ended.error().reason)));
        }
        // A child that could not be waited for has no exit code: its outcome is unknown.
        return FfmpegOutput{.stderr_text = error_text(ended.error().reason), .success = false};
    }
    return FfmpegOutput{
        .stderr_text = error_text(ended->output_tail),
        .success = ExitStatus(ended->status).success(),
    };
}

}  // namespace tolvane::audio
