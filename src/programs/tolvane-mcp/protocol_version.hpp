#pragma once
// The MCP protocol version the sidecar speaks and how a client's requested
// version is answered.

#include <string>
#include <string_view>

namespace tolvane::mcp {

inline constexpr std::string_view PROTOCOL_VERSION = "2025-11-25";

// The lower of the two as byte strings (the versions are dates, so the
// earlier wins): a client asking for an older version gets its own string
// back unchanged, one asking for this version or a later one gets ours.
std::string negotiate_protocol_version(std::string_view requested);

}  // namespace tolvane::mcp
