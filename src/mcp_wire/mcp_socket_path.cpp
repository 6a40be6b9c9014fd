/*
 * Appends the fixed socket file name to the folder that paths::app_data_dir() returns.
 */
#include "mcp_wire/mcp_socket_path.hpp"

#include "infra/paths.hpp"

namespace tolvane::mcp_wire {

std::filesystem::path mcp_socket_path() {
    return paths::app_data_dir() / MCP_SOCKET_FILE_NAME;
}

}  // namespace tolvane::mcp_wire
