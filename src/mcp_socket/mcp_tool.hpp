#pragma once
// The 24 tools the bridge serves, one per route; the index is the tool's
// telemetry index and the name its tool name in the sidecar.

#include <cstdint>
#include <string_view>

namespace tolvane::mcp_socket {

enum class McpTool : std::uint8_t {
    TextToSpeech,
    ListVoices,
    GetHealth,
    ListProjects,
    CreateProject,
    UpdateProject,
    DeleteProject,
    SetProjectSettings,
    ReadFile,
    WriteFile,
    DeletePath,
    GetNarration,
    NarrateFile,
    DeleteNarration,
    UpsertSpeaker,
    SetStyleBible,
    ListShots,
    UpsertShot,
    DeleteShot,
    ListAssets,
    UpsertAsset,
    DeleteAsset,
    GenerateShotImage,
    GenerateAssetReference,
};

// "text_to_speech", "list_voices", ...
std::string_view tool_name(McpTool tool);

}  // namespace tolvane::mcp_socket
