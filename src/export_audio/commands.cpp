// The audio export's command table. Both answer an AppError's display text.
// export_audio waits for ffmpeg, so it runs as an async task.

#include "export_audio/commands.hpp"

#include "audio/ffmpeg_run.hpp"
#include "command/routed.hpp"
#include "export_audio/audio_manifest.hpp"
#include "export_audio/audiobook_export.hpp"
#include "infra/runtime.hpp"

namespace tolvane::export_::audio {
namespace {

using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;

Result<ExportAudioResult> export_audio_command(const ExportAudioInput& input, Runtime& runtime) {
    return export_audio(tolvane::audio::ffmpeg_sidecar(runtime.blocking_executor()), input);
}

constexpr command::Command COMMANDS[] = {
    routed<&get_export_audio_manifest>(
        143, "get_export_audio_manifest", Mode::Sync,
        " Get the export audio manifest for a project (list of files with their audio tracks)",
        {"project_id"}, ErrorRoad::DisplayText),
    routed<&export_audio_command>(
        144, "export_audio", Mode::Waiting,
        " Merges the audio tracks of the selected files into a single output file.",
        {"input", managed("runtime")}, ErrorRoad::DisplayText),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::export_::audio
