// The autocomplete's commands. Both run as tasks of the async runtime and
// take the state's locks directly; a lookup holds one only for the snapshot.

#include "autocomplete/commands.hpp"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "autocomplete/autocomplete_state.hpp"
#include "autocomplete/project_rebuild.hpp"
#include "autocomplete/word_limit.hpp"
#include "command/routed.hpp"
#include "infra/unicode_case.hpp"

namespace tolvane::autocomplete {
namespace {

using command::managed;
using command::Mode;
using command::routed;

constexpr std::size_t MIN_PREFIX_BYTES = 3;
constexpr std::size_t DEFAULT_LIMIT = 6;

TextResult<std::vector<std::string>> autocomplete_prefix(std::string_view prefix,
                                                         std::optional<WordLimit> limit,
                                                         AutocompleteState& state) {
    // Short prefixes match too much to be worth a walk.
    if (prefix.size() < MIN_PREFIX_BYTES) return {};
    const std::shared_ptr<const WordIndex> index = state.index();
    if (!index) return {};
    return index->search_prefix(lower_case(prefix), limit ? limit->value : DEFAULT_LIMIT);
}

TextResult<void> rebuild_autocomplete_for_project(std::string_view project_id,
                                                  AutocompleteState& state) {
    return rebuild_for_project(state, project_id, std::cerr);
}

constexpr command::Command COMMANDS[] = {
    routed<&autocomplete_prefix>(237, "autocomplete_prefix", Mode::Async, "",
                                 {"prefix", "limit", managed("state")}),
    routed<&rebuild_autocomplete_for_project>(238, "rebuild_autocomplete_for_project", Mode::Async,
                                              "", {"project_id", managed("state")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::autocomplete
