#pragma once
// The texts of argument decoding. The codec's reasons quote the offending
// value ("invalid type: string \"hunter2\", expected u32"); arguments carry
// passwords and API keys, so the reason is stripped of every quoted value
// before it reaches a reply or a log: the key and the expected type remain.

#include <string>
#include <string_view>

namespace tolvane::command {

// "invalid type: string \"x\", expected u32" -> "invalid type: string, expected u32";
// "unknown variant `x`, expected one of ..." -> "unknown variant, expected one of ...".
std::string redact_values(std::string_view reason);

// "invalid argument `{key}` of command `{command}`: {reason}"
std::string invalid_argument(std::string_view command, std::string_view key,
                             std::string_view reason);

// "state `{key}` of command `{command}` is not managed"
std::string state_not_managed(std::string_view command, std::string_view key);

}  // namespace tolvane::command
