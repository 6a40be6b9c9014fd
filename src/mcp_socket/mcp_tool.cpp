/*
 * Maps each McpTool to its name by using the enum value as an index into a fixed table.
 */
#include "mcp_socket/mcp_tool.hpp"

#include <array>

namespace tolvane::mcp_socket {

std::string_view tool_name(McpTool tool) {
    // The entries must stay in the enum's order, since nothing checks the pairing: ListVoices has
    // value 1 and so reads the second name.
    static constexpr std::array<std::string_view, 24> NAMES = {
        "text_to_speech", "list_voices",      "get_health",          "list_projects",
        "create_project", "update_project",   "delete_project",      "set_project_settings",
        "read_file",      "write_file",       "delete_path",         "get_narration",
        "narrate_file",   "delete_narration", "upsert_speaker",      "set_style_bible",
        "list_shots",     "upsert_shot",      "delete_shot",         "list_assets",
        "upsert_asset",   "delete_asset",     "generate_shot_image", "generate_asset_reference",
    };
    return NAMES[static_cast<std::size_t>(tool)];
}

}  // namespace tolvane::mcp_socket
