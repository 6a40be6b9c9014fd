/*
 * Finds the bundled ffmpeg beside the running program and runs a given ffmpeg as a child process.
 * A failed launch or wait becomes an error text, while a run that ended in any other way comes
 * back as a ChildEnd for the caller to judge.
 */
#include "imagegen/ffmpeg_sidecar.hpp"

#include <unistd.h>

#include <system_error>

#include <fmt/format.h>

#include "infra/paths.hpp"

namespace tolvane::imagegen {

namespace fs = std::filesystem;

fs::path ffmpeg_sidecar_path() {
    // With no known program folder the working directory stands in; the error_code overload keeps
    // that lookup from throwing.
    const auto folder = paths::running_program_dir();
    std::error_code error;
    return (folder ? *folder : fs::current_path(error)) / "tolvane-ffmpeg";
}

TextResult<ChildEnd> run_ffmpeg_sidecar(const fs::path& ffmpeg,
                                        std::vector<std::string> arguments) {
    std::error_code error;
    // Both tests are needed, since a directory can pass X_OK too.
    if (!fs::is_regular_file(ffmpeg, error) || ::access(ffmpeg.c_str(), X_OK) != 0)
        return std::unexpected(fmt::format("ffmpeg sidecar not found: {}", ffmpeg.string()));

    arguments.insert(arguments.begin(), ffmpeg.string());
    auto ended = run_child_process({.argv = std::move(arguments),
                                    .standard_output = ChildOutput::Discard,
                                    .tail_bytes = FFMPEG_ERROR_TAIL});
    if (!ended) {
        const bool starting = ended.error().stage == ChildProcessError::Stage::Start;
        return std::unexpected(fmt::format("could not {} ffmpeg: {}",
                                           starting ? "start" : "wait for", ended.error().reason));
    }
    // A reference, so the trimming changes the ChildEnd that is moved out below.
    std::string& output = ended->output_tail;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return std::move(*ended);
}

}  // namespace tolvane::imagegen
