#include "imagegen/poster_frame.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "infra/child_process.hpp"

namespace tolvane::imagegen {

namespace fs = std::filesystem;

fs::path ffmpeg_sidecar_path() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (error ? fs::current_path(error) : self.parent_path()) / "tolvane-ffmpeg";
}

TextResult<void> extract_poster_frame(const fs::path& ffmpeg, const fs::path& clip,
                                      const fs::path& poster) {
    std::error_code error;
    if (!fs::is_regular_file(ffmpeg, error) || ::access(ffmpeg.c_str(), X_OK) != 0)
        return std::unexpected(fmt::format("ffmpeg sidecar not found: {}", ffmpeg.string()));

    // Absolute paths, so a name beginning with "-" never reads as an option.
    std::vector<std::string> argv = {ffmpeg.string(),
                                     "-y",
                                     "-loglevel",
                                     "error",
                                     "-i",
                                     fs::absolute(clip, error).string(),
                                     "-map",
                                     "0:v:0",
                                     "-frames:v",
                                     "1",
                                     "-q:v",
                                     "3",
                                     fs::absolute(poster, error).string()};
    auto ended = run_child_process({.argv = std::move(argv),
                                    .standard_output = ChildOutput::Discard,
                                    .tail_bytes = FFMPEG_ERROR_TAIL});
    if (!ended) {
        const bool starting = ended.error().stage == ChildProcessError::Stage::Start;
        return std::unexpected(fmt::format("could not {} ffmpeg: {}",
                                           starting ? "start" : "wait for", ended.error().reason));
    }
    const int status = ended->status;
    std::string output = std::move(ended->output_tail);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status))
        return std::unexpected(
            fmt::format("ffmpeg exited with status {}: {}", WEXITSTATUS(status), output));
    return std::unexpected(
        fmt::format("ffmpeg ended without a status (signal {}): {}", WTERMSIG(status), output));
}

}  // namespace tolvane::imagegen
