#pragma once
// The arguments of tolvane-web-search-standin:
//
//   --port N        listen on N (default 0: a free port)
//   --api-key KEY   accept only this key (default: any key that is not empty)
//   --fault NAME    every search meets this fault: slow, unauthorized,
//                   rate-limited, server-error, malformed
//
// Errors: the text to print for an unknown option or fault, a missing value,
// or a port that is not a whole number in range.

#include <optional>
#include <span>
#include <string_view>

#include "infra/result.hpp"
#include "web_search/web_search_standin.hpp"

namespace tolvane::standins::web_search {

struct ProgramOptions {
    WebSearchStandinOptions standin;
    std::optional<SearchFault> fault;
};

TextResult<ProgramOptions> parse_command_line(std::span<const std::string_view> arguments);

}  // namespace tolvane::standins::web_search
