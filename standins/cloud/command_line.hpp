#pragma once
// The arguments of tolvane-cloud-standin:
//
//   --port N                   listen on N (default 0: a free port)
//   --data FILE                keep the accounts in this JSON file, the sessions beside it
//   --files DIR                serve the model store's files from this folder
//   --access-token-seconds N   lifetime of an access token (default 3600)
//
// Errors: the text to print for an unknown option, a missing value or a value
// that is not a whole number in range.

#include <span>
#include <string_view>

#include "cloud/cloud_standin.hpp"
#include "infra/result.hpp"

namespace tolvane::standins::cloud {

TextResult<CloudStandinOptions> parse_command_line(std::span<const std::string_view> arguments);

}  // namespace tolvane::standins::cloud
