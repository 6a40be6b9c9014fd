// The catalogue lines of the shell commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "auth/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Secrecy;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        183, "download_model_file", Mode::Async, "account",
        " Download a single model file from R2 via a cloud-server presigned URL. Emits "
        "`model-download-progress` events as bytes arrive. Writes atomically: streams to "
        "`<dest_path>.tmp`, renames on completion.",
        {"model_id", "file_path", "dest_path"}),
};

}  // namespace

std::span<const command::Command> shell_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
