// The storyboard video export's command table. The body runs on the async
// pool and waits for its file work and ffmpeg runs on the blocking pool.

#include "export_video/commands.hpp"

#include "audio/ffmpeg_run.hpp"
#include "command/routed.hpp"
#include "export_video/storyboard_video_export.hpp"
#include "infra/runtime.hpp"

namespace tolvane::export_::video {
namespace {

using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;

// Named as its command; the export itself shares the name one namespace up.
namespace bodies {

Result<ExportStoryboardVideoResult> export_storyboard_video(const ExportStoryboardVideoInput& input,
                                                            Runtime& runtime) {
    return video::export_storyboard_video(
        input, tolvane::audio::ffmpeg_sidecar(runtime.blocking_executor()));
}

}  // namespace bodies

constexpr command::Command COMMANDS[] = {
    routed<&bodies::export_storyboard_video>(147, "export_storyboard_video", Mode::Waiting, "",
                                             {"input", managed("runtime")}, ErrorRoad::DisplayText),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::export_::video
