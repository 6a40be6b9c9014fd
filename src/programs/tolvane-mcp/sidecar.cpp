/*
 * Assembles what an MCP host talks to: the constructor fills one tool registry from six tool sets,
 * and server_description builds the answer to the host's initialize request. The tool sets share a
 * single bridge client through m_client, so a call to whichever tool goes out through the same
 * UdsClient. The class offers no way to change the registry after construction, so a pointer
 * obtained from tools() stays good for as long as the Sidecar lives.
 */
#include "programs/tolvane-mcp/sidecar.hpp"

#include "programs/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

// Adjacent literals are joined without a separator, so a piece that continues ends in its own
// space or \n. Tool and field names stand here as plain prose: after a rename the code still
// compiles while this text goes on naming the old one.
constexpr std::string_view INSTRUCTIONS =
    "Tolvane Studio MCP: create and manage content in the user's local Tolvane Studio projects "
    "- files, narration, storyboard shots, assets, image generation, one-off text-to-speech. "
    "Everything runs on this machine against the running desktop app.\n\n"
    "Start with get_health (it fails when Studio is not running or not signed in; its "
    "capabilities list says which domains this build serves), then list_projects: every other "
    "tool needs a project id from it.\n\n"
    "Rules that protect the user's work:\n"
    "- narrate_file, generate_shot_image and generate_asset_reference return before the work is "
    "done; poll get_narration, list_shots (shot_id + include_generations) or list_assets "
    "(asset_id + include_reference_images) until done; never resubmit while a run is in "
    "flight.\n"
    "- On upsert_shot, upsert_asset, upsert_speaker, set_project_settings and set_style_bible an "
    "omitted field is left unchanged; a shot's character or location is un-bound only through "
    "clear; items replaces the whole list.\n"
    "- Paragraph ids are the coordinate narration and shots use; write_file replaces the whole "
    "file but keeps the id of every paragraph whose text is unchanged, so untouched paragraphs "
    "are sent back verbatim.\n"
    "- The delete_* tools have no undo; ask the user first; delete_project also needs confirm: "
    "true.\n"
    "- A fresh project cannot narrate until set_project_settings (enable_tts: true) and "
    "upsert_speaker have run.\n"
    "- A version's first rendered reference sheet is starred automatically and is what its "
    "shots render from; a later sheet is used only when pinned on the shot (a second "
    "upsert_shot call after the create).\n"
    "- set_style_bible reaches a render only through from_style_bible: true on "
    "generate_asset_reference / generate_shot_image; otherwise the agent folds its language in "
    "itself.\n\n"
    "Before building a storyboard of more than a few shots, read the resource "
    "\"tolvane://guide/best-practices\", the workflow behind consistent 40-shot boards (analyse "
    "the story, one canonical reference per recurring character, location and focus detail, "
    "then the shots).";

}  // namespace

Sidecar::Sidecar(std::shared_ptr<UdsClient> client, std::string default_voice,
                 std::shared_ptr<const OutputConfig> output)
    : m_client(std::move(client)) {
    // The client parameter was moved from in the initialiser list and is empty by now, so the body
    // passes m_client. The registry is keyed by name: the order of these calls does not affect
    // list(), but a name added twice keeps only the later route.
    add_health_tool(m_tools, m_client);
    add_project_tools(m_tools, m_client);
    add_file_tools(m_tools, m_client);
    add_narration_tools(m_tools, m_client);
    add_storyboard_tools(m_tools, m_client);
    // The voice and the output settings are moved straight into this set; the Sidecar keeps no
    // copy of its own.
    add_speech_tools(m_tools, m_client, std::move(default_voice), std::move(output));
}

nlohmann::json Sidecar::server_description(std::string_view protocol_version) const {
    // In MCP the presence of a capability key announces the feature, so the empty objects matter.
    // json::object() is spelled out because a bare {} in this position would become null.
    return {{"protocolVersion", protocol_version},
            {"capabilities",
             {{"prompts", nlohmann::json::object()},
              {"resources", nlohmann::json::object()},
              {"tools", nlohmann::json::object()}}},
            {"serverInfo", {{"name", SERVER_NAME}, {"version", SERVER_VERSION}}},
            {"instructions", INSTRUCTIONS}};
}

}  // namespace tolvane::mcp
