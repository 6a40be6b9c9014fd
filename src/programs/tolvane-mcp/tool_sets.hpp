#pragma once
// The tool sets the handler registers: each adds its tools, bound to the
// shared bridge client. Every body sends exactly one request and keeps nothing.

#include <memory>
#include <string>

#include "programs/tolvane-mcp/output_config.hpp"
#include "programs/tolvane-mcp/tool_registry.hpp"
#include "programs/tolvane-mcp/uds_client.hpp"

namespace tolvane::mcp {

// get_health
void add_health_tool(ToolRegistry& registry, std::shared_ptr<UdsClient> client);
// list_projects, create_project, update_project, delete_project, set_project_settings
void add_project_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client);
// read_file, write_file, delete_path
void add_file_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client);
// get_narration, narrate_file, delete_narration, upsert_speaker
void add_narration_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client);
// list_shots, upsert_shot, delete_shot, list_assets, upsert_asset, delete_asset,
// set_style_bible, generate_shot_image, generate_asset_reference
void add_storyboard_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client);
// list_voices, text_to_speech (with the default voice and the output settings)
void add_speech_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client,
                      std::string default_voice, std::shared_ptr<const OutputConfig> output);

}  // namespace tolvane::mcp
