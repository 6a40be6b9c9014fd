// The catalogue lines of the export commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "export/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::vector<tolvane::export_::ExportableFile>>, std::string>(
        143, "get_export_audio_manifest", Mode::Sync, "export",
        " Get the export audio manifest for a project (list of files with their audio tracks)",
        {"project_id"}),
    unbuilt<Fallible<tolvane::export_::ExportAudioResult>, tolvane::export_::ExportAudioInput>(
        144, "export_audio", Mode::Async, "export",
        " Merges the audio tracks of the selected files into a single output file.", {"input"}),
    unbuilt<Fallible<tolvane::export_::ExportStoryboardVideoResult>,
            tolvane::export_::ExportStoryboardVideoInput>(147, "export_storyboard_video",
                                                          Mode::Async, "export", "", {"input"}),
};

}  // namespace

std::span<const command::Command> export_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
