#pragma once
// The path of the tool bridge's Unix socket. The application binds there and
// the sidecar dials there, so both compute it with this one function.

#include <filesystem>
#include <string_view>

namespace tolvane::mcp_wire {

inline constexpr std::string_view MCP_SOCKET_FILE_NAME = "mcp.sock";

// The data-local folder ($XDG_DATA_HOME when absolute, else ~/.local/share,
// else ".") joined with the application identifier and "mcp.sock". Pure: it
// reads the environment and creates nothing. Any thread.
std::filesystem::path mcp_socket_path();

}  // namespace tolvane::mcp_wire
