#pragma once
// What every step of one export run shares: the sidecar (and through it the
// blocking pool), the run id its events carry, the resolved options and the
// run's work folder; and the one way a step hands file work to the blocking
// pool and waits for it. Threads: the run's task.

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "audio/ffmpeg_run.hpp"
#include "export_video/video_options.hpp"
#include "infra/task.hpp"

namespace tolvane::export_::video {

struct RunContext {
    const tolvane::audio::FfmpegSidecar& ffmpeg;
    const std::optional<std::string>& run_id;
    const ResolvedVideoOptions& options;
    const std::filesystem::path& work_dir;
    // Unique to the run: names its part file.
    const std::string& run_token;
};

// Runs `work` (returning a Result) on the blocking pool and answers its result;
// a task the pool could not run answers its error.
template <class F>
std::invoke_result_t<F> on_blocking(Executor& blocking, F work) {
    auto done = post_task(blocking, std::move(work)).get();
    if (!done) return std::unexpected(std::move(done).error());
    return std::move(*done);
}

}  // namespace tolvane::export_::video
