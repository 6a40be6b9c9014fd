/*
 * Runs ffmpeg once to write a single frame and turns the way the child ended into success or one
 * error text, which carries the tail of its output.
 */
#include "imagegen/poster_frame.hpp"

#include <sys/wait.h>

#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "imagegen/ffmpeg_sidecar.hpp"

namespace tolvane::imagegen {

namespace fs = std::filesystem;

TextResult<void> extract_poster_frame(const fs::path& ffmpeg, const fs::path& clip,
                                      const fs::path& poster) {
    // Absolute paths, so a name beginning with "-" never reads as an option.
    std::error_code error;
    // The "-y" lets ffmpeg replace an existing poster instead of asking, and "0:v:0" picks the
    // first video stream, leaving audio out.
    const ChildEnd ended = TRY(run_ffmpeg_sidecar(
        ffmpeg, {"-y", "-loglevel", "error", "-i", fs::absolute(clip, error).string(), "-map",
                 "0:v:0", "-frames:v", "1", "-q:v", "3", fs::absolute(poster, error).string()}));
    const int status = ended.status;
    // The status is the raw wait status, so the exit code must be taken out by macro, and
    // WEXITSTATUS means something only once WIFEXITED holds.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status))
        return std::unexpected(fmt::format("ffmpeg exited with status {}: {}", WEXITSTATUS(status),
                                           ended.output_tail));
    return std::unexpected(fmt::format("ffmpeg ended without a status (signal {}): {}",
                                       WTERMSIG(status), ended.output_tail));
}

}  // namespace tolvane::imagegen
