#pragma once
// Where the application and the sidecar meet: the data-local directory joined
// with the application identifier and "mcp.sock". Both programs compute it
// the same way, so neither needs configuration.

#include <filesystem>

namespace tolvane::mcp_socket {

std::filesystem::path mcp_socket_path();

}  // namespace tolvane::mcp_socket
