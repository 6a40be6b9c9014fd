// The web search's command table. The key commands are small file work on
// the calling thread; the search runs on the async pool.

#include "agent/commands.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "agent/brave_key_store.hpp"
#include "agent/web_search.hpp"
#include "agent/web_search_config.hpp"
#include "auth/secret_text.hpp"
#include "command/routed.hpp"
#include "command/size_value.hpp"

namespace tolvane::agent {
namespace {

using command::managed;
using command::Mode;
using command::routed;
using command::Secrecy;
using command::SizeValue;

// With max_results absent the search asks for DEFAULT_RESULT_COUNT; a given 3 is passed on as 3.
// config is a mutable reference because it is managed state, not a caller's argument.
TextResult<std::vector<chat::WebResult>> web_search(std::string_view query,
                                                    std::optional<SizeValue> max_results,
                                                    WebSearchConfig& config) {
    return agent::web_search(config, query,
                             max_results ? max_results->value : DEFAULT_RESULT_COUNT);
}

// The agent:: qualifier matters: unqualified, the name would find this function itself and
// recurse.
TextResult<void> save_brave_api_key(const auth::SecretText& key) {
    return agent::save_brave_api_key(key);
}

TextResult<bool> get_brave_api_key_status() {
    return brave_api_key_status();
}

// The names pair with the body's parameters by position, managed ones included, so reordering a
// body's parameters means reordering its list. The numbers 229 to 231 are positions in the merged
// table and must not be reused by another module.
constexpr command::Command COMMANDS[] = {
    routed<&web_search>(229, "web_search", Mode::Async, "",
                        {"query", "max_results", managed("config")}),
    routed<&save_brave_api_key>(230, "save_brave_api_key", Mode::Sync, "",
                                {{"key", Secrecy::Secret}}),
    routed<&get_brave_api_key_status>(231, "get_brave_api_key_status", Mode::Sync, "", {}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::agent
