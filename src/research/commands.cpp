// The web search's command table. The key commands are small file work on
// the calling thread; the search, which waits for the network, on a thread
// of its own.

#include "research/commands.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "auth/secret_text.hpp"
#include "command/routed.hpp"
#include "command/size_value.hpp"
#include "research/brave_key_store.hpp"
#include "research/web_search.hpp"
#include "research/web_search_config.hpp"

namespace tolvane::research {
namespace {

using command::managed;
using command::Mode;
using command::routed;
using command::Secrecy;
using command::SizeValue;

TextResult<std::vector<chat::WebResult>> web_search(std::string_view query,
                                                    std::optional<SizeValue> max_results,
                                                    WebSearchConfig& config) {
    return research::web_search(config, query,
                                max_results ? max_results->value : DEFAULT_RESULT_COUNT);
}

TextResult<void> save_brave_api_key(const auth::SecretText& key) {
    return research::save_brave_api_key(key);
}

TextResult<bool> get_brave_api_key_status() {
    return brave_api_key_status();
}

constexpr command::Command COMMANDS[] = {
    routed<&web_search>(229, "web_search", Mode::Waiting, "",
                        {"query", "max_results", managed("config")}),
    routed<&save_brave_api_key>(230, "save_brave_api_key", Mode::Sync, "",
                                {{"key", Secrecy::Secret}}),
    routed<&get_brave_api_key_status>(231, "get_brave_api_key_status", Mode::Sync, "", {}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::research
