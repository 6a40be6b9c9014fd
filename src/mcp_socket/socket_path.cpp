/*
 * Names the bridge's socket, mcp.sock, directly inside the application's data folder.
 */
#include "mcp_socket/socket_path.hpp"

#include "infra/paths.hpp"

namespace tolvane::mcp_socket {

std::filesystem::path mcp_socket_path() {
    return paths::app_data_dir() / "mcp.sock";
}

}  // namespace tolvane::mcp_socket
