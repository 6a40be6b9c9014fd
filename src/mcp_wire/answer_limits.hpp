#pragma once
// How long one answer of the sidecar may be for an agent host's MCP client to
// read it, so that the bridge can refuse a file call whose answer would not
// fit before it writes anything.

#include <cstddef>
#include <string>

namespace tolvane::wire {

// The MCP SDK's stdio client holds at most 10 MiB of output it has not yet
// split into messages; a longer message ends the host's session.
inline constexpr std::size_t CLIENT_MESSAGE_LIMIT_BYTES = 10 * 1024 * 1024;

// The longest line the sidecar writes: the client reads its pipe 64 KiB at a
// time, and the read that brings a line's end may bring the next line's start.
inline constexpr std::size_t ANSWER_LINE_LIMIT_BYTES = CLIENT_MESSAGE_LIMIT_BYTES - 64 * 1024;

// The largest result of a file route: it reaches the agent as the answer's
// structured content, with room left for the rest of the line.
inline constexpr std::size_t TOOL_RESULT_LIMIT_BYTES = ANSWER_LINE_LIMIT_BYTES - 64 * 1024;

// "{answer_bytes} bytes, more than the {limit_bytes} bytes one answer may hold
// for an MCP client to read it": how the bridge and the sidecar name the limit.
inline std::string over_answer_limit(std::size_t answer_bytes, std::size_t limit_bytes) {
    return std::to_string(answer_bytes) + " bytes, more than the " + std::to_string(limit_bytes) +
           " bytes one answer may hold for an MCP client to read it";
}

}  // namespace tolvane::wire
