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

// The api_key name carries Secrecy::Secret within its own braces, so name and marker have to move
// together if the arguments are reordered. It is second in the list and thus pairs with the
// optional string, which lets the key be null, while base_url is required.
constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::vector<tolvane::chat::ModelProviderPublic>>>(232, "list_model_providers",
                                                                       Mode::Sync, "shell", "", {}),
    unbuilt<Fallible<std::string>, tolvane::chat::SaveModelProviderInput>(
        233, "save_model_provider", Mode::Sync, "chat and knowledge", "", {"input"}),
    unbuilt<Fallible<Unit>, std::string>(234, "delete_model_provider", Mode::Sync, "shell", "",
                                         {"id"}),
    unbuilt<Fallible<std::vector<std::string>>, std::string, std::optional<std::string>>(
        235, "test_model_provider", Mode::Async, "chat and knowledge", "",
        {"base_url", {"api_key", Secrecy::Secret}}),
};

}  // namespace

// The area text is set per entry and may differ within this span: 232 says "shell", 233 "chat and
// knowledge".
std::span<const command::Command> knowledge_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
