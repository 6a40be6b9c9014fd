#pragma once
// The final encode of an export: the stills through the concat list
// ("frames.txt" in the work folder), the soundtrack when there is one, one
// streamed run of the sidecar whose "-progress" lines become encoding events,
// into a part file beside the output ("<output>.<run token>.part.mp4", so
// two runs to one output never share one) that is renamed onto the output
// once ffmpeg has exited with 0. The output is never written otherwise: a
// failed run leaves an earlier file whole, and the part file is removed.
//
// Errors: IoError when the list cannot be written; InternalError "ffmpeg
// exited with status {status}. {error output's tail}" when the run ends
// without exit code 0; InternalError "couldn't move the finished video into
// place: {system error}" when the rename fails; the sidecar's lookup and
// start failures (see tolvane::audio::run_ffmpeg).
// Threads: the run's task (the run and the file work go to the blocking pool).

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "export_video/run_context.hpp"
#include "export_video/stills.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::video {

struct EncodeFiles {
    std::filesystem::path concat_list;
    std::optional<std::filesystem::path> soundtrack;
    std::filesystem::path part;
};

// The final run's arguments after the program's name.
std::vector<std::string> encode_args(const ResolvedVideoOptions& options, const EncodeFiles& files,
                                     const std::string& encoder);

// The part file of a run: the output's path text, ".", the run token, ".part.mp4".
std::filesystem::path part_file_path(const std::filesystem::path& output,
                                     const std::string& run_token);

Result<void> encode_video(const RunContext& run, std::span<const StillSegment> stills,
                          double total_secs, const std::optional<std::filesystem::path>& soundtrack,
                          const std::filesystem::path& output);

}  // namespace tolvane::export_::video
