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
};

}  // namespace

std::span<const command::Command> shell_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
