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
    unbuilt<Fallible<tolvane::export_::ExportStoryboardVideoResult>,
            tolvane::export_::ExportStoryboardVideoInput>(147, "export_storyboard_video",
                                                          Mode::Async, "export", "", {"input"}),
};

}  // namespace

std::span<const command::Command> export_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
