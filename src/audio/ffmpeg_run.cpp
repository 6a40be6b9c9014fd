#include "audio/ffmpeg_run.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "audio/output_lines.hpp"
#include "infra/child_handle.hpp"
#include "infra/child_process.hpp"
#include "infra/child_stream.hpp"
#include "infra/paths.hpp"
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

// The strerror texts of ENOSPC and EDQUOT, as ffmpeg prints them after a path:
// ffmpeg says why a write failed only in these words, with no code of its own.
std::optional<int> says_out_of_disk(std::string_view error_output) {
    if (error_output.find("No space left on device") != std::string_view::npos) return ENOSPC;
    if (error_output.find("Disk quota exceeded") != std::string_view::npos) return EDQUOT;
    return std::nullopt;
}

std::string status_text(int wait_status) {
    if (WIFEXITED(wait_status)) return std::to_string(WEXITSTATUS(wait_status));
    return fmt::format("none ({})", ExitStatus(wait_status).text());
}

// ffmpeg ends a run whose output could not be written for want of room with
// 0 when the muxer only fails at its trailer (a WAV, say), leaving an empty
// file: that run is no success.
FfmpegOutput ended_with(int wait_status, std::string_view error_output) {
    const std::optional<int> out_of_disk = says_out_of_disk(error_output);
    return FfmpegOutput{.stderr_text = error_text(error_output),
                        .success = ExitStatus(wait_status).success() && !out_of_disk,
                        .status = status_text(wait_status),
                        .out_of_disk = out_of_disk};
}

// A child that could not be waited for has no exit code: its outcome is unknown.
FfmpegOutput unknown_end(std::string error_output, std::string_view reason) {
    error_output.append(reason);
    return FfmpegOutput{.stderr_text = error_text(error_output),
                        .success = false,
                        .status = "none (the run could not be waited for)",
                        .out_of_disk = says_out_of_disk(error_output)};
}

Result<std::vector<std::string>> sidecar_argv(const FfmpegSidecar& ffmpeg,
                                              std::vector<std::string> args) {
    if (!ffmpeg.program) {
        return std::unexpected(AppError::internal(
            fmt::format("ffmpeg sidecar not found: {}", ffmpeg.program.error())));
    }
    std::vector<std::string> argv{ffmpeg.program->string()};
    argv.insert(argv.end(), std::make_move_iterator(args.begin()),
                std::make_move_iterator(args.end()));
    return argv;
}

AppError start_failure(const ChildProcessError& error) {
    return AppError::internal(fmt::format("failed to start ffmpeg: {}", error.reason));
}

// The streamed run itself, on the calling thread.
Result<FfmpegOutput> stream_lines(const std::vector<std::string>& argv,
                                  const std::function<void(std::string_view line)>& line) {
    OutputLines lines;
    const OutputLines::LineSink decoded = [&line](std::string_view raw) {
        line(utf8::to_lossy(raw));
    };
    std::string tail;
    const auto keep_tail = [&tail](std::string_view chunk) {
        tail.append(chunk);
        // Only the end is kept, however long the run talks.
        if (tail.size() > 2 * FFMPEG_STDERR_LIMIT) {
            tail.erase(0, tail.size() - FFMPEG_STDERR_LIMIT);
        }
    };
    const auto ended = stream_child_process(
        argv, {.standard_output = [&](std::string_view chunk) { lines.feed(chunk, decoded); },
               .standard_error = keep_tail});
    lines.finish(decoded);
    if (!ended) {
        if (ended.error().stage == ChildProcessError::Stage::Start) {
            return std::unexpected(start_failure(ended.error()));
        }
        return unknown_end(std::move(tail), ended.error().reason);
    }
    return ended_with(*ended, tail);
}

}  // namespace

FfmpegSidecar ffmpeg_sidecar(Executor& blocking) {
    const auto folder = paths::running_program_dir();
    if (!folder) return {.program = std::unexpected(folder.error()), .blocking = blocking};
    return {.program = *folder / "tolvane-ffmpeg", .blocking = blocking};
}

std::string ffmpeg_path_text(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return "file:" + utf8::to_lossy((error ? path : absolute).native());
}

std::vector<std::string> ffmpeg_input_args(const fs::path& path) {
    return {"-protocol_whitelist", "file", "-i", ffmpeg_path_text(path)};
}

AppError failed_run(std::string_view lead, const FfmpegOutput& ended) {
    AppError failed = AppError::internal(fmt::format("{}. {}", lead, ended.stderr_text));
    return ended.out_of_disk ? std::move(failed).on_full_disk() : failed;
}

AppError failed_output(std::string_view lead, const FfmpegOutput& ended) {
    if (ended.out_of_disk) return IoError::from_os(*ended.out_of_disk);
    return failed_run(lead, ended);
}

Result<FfmpegOutput> run_ffmpeg(const FfmpegSidecar& ffmpeg, std::vector<std::string> args) {
    auto argv = TRY(sidecar_argv(ffmpeg, std::move(args)));
    auto ended =
        TRY(post_task(ffmpeg.blocking, [argv = std::move(argv)] {
                return run_child_process({.argv = argv, .tail_bytes = FFMPEG_STDERR_LIMIT});
            }).get());
    if (!ended) {
        if (ended.error().stage == ChildProcessError::Stage::Start) {
            return std::unexpected(start_failure(ended.error()));
        }
        return unknown_end({}, ended.error().reason);
    }
    return ended_with(ended->status, ended->output_tail);
}

Result<FfmpegOutput> stream_ffmpeg(const FfmpegSidecar& ffmpeg, std::vector<std::string> args,
                                   std::function<void(std::string_view line)> line) {
    auto argv = TRY(sidecar_argv(ffmpeg, std::move(args)));
    auto run = [argv = std::move(argv), line = std::move(line)] {
        return stream_lines(argv, line);
    };
    return TRY(post_task(ffmpeg.blocking, std::move(run)).get());
}

}  // namespace tolvane::audio
