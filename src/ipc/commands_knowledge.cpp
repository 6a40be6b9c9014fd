// The catalogue lines of the web search and model provider commands, whose subsystem is not
// built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "chat/records/provider_records.hpp"
#include "chat/records/web_result.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Secrecy;
using command::Size;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::vector<tolvane::chat::WebResult>>, std::string, std::optional<Size>>(
        229, "web_search", Mode::Async, "chat and knowledge", "", {"query", "max_results"}),
    unbuilt<Fallible<Unit>, std::string>(230, "save_brave_api_key", Mode::Sync,
                                         "chat and knowledge", "", {{"key", Secrecy::Secret}}),
    unbuilt<Fallible<bool>>(231, "get_brave_api_key_status", Mode::Sync, "shell", "", {}),
};

}  // namespace

std::span<const command::Command> knowledge_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
