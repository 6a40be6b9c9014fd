// The catalogue lines of the projects commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::string>, std::string>(
        151, "format_markdown", Mode::Sync, "shell",
        " Formats markdown content as CommonMark with the GitHub Flavored Markdown "
        "extensions: it parses the markdown, normalises it and converts it to HTML for the "
        "TipTap editor; the result is that HTML.",
        {"content"}),
};

}  // namespace

std::span<const command::Command> projects_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
