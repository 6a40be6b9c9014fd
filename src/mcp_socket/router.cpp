/*
 * Maps a request's method and path to the code that answers it, and tells which body limit a path
 * has. Three constant tables hold the routes by how they answer: plain handlers return a response,
 * tool work runs inside serve_tool_call, and deferred handlers are given the reply itself.
 * Dispatch walks the tables in turn, and a request that matches none is answered with an empty 404
 * or 405.
 */
#include "mcp_socket/router.hpp"

#include <array>

#include "mcp_socket/handlers_files.hpp"
#include "mcp_socket/handlers_health.hpp"
#include "mcp_socket/handlers_imagegen.hpp"
#include "mcp_socket/handlers_narration.hpp"
#include "mcp_socket/handlers_projects.hpp"
#include "mcp_socket/handlers_speech.hpp"
#include "mcp_socket/handlers_storyboard.hpp"
#include "mcp_socket/handlers_storyboard_assets.hpp"
#include "mcp_socket/handlers_storyboard_style.hpp"
#include "mcp_socket/request_guards.hpp"
#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {
namespace {

using Handler = BridgeResponse (*)(const BridgeState&, const BridgeRequest&);
using ToolWork = ToolOutcome (*)(const BridgeState&, const BridgeRequest&, const AdmittedCall&);
using DeferredHandler = void (*)(const BridgeState&, const BridgeRequest&, Reply);

// The handler's return value is the answer, which dispatch_request passes to the reply. No sign-in
// frame is put around it here, unlike a ToolRoute.
struct Route {
    std::string_view method;
    std::string_view path;
    Handler handler;
};

// A tool's work, served in the frame of tool_call.hpp.
struct ToolRoute {
    std::string_view method;
    std::string_view path;
    McpTool tool;
    ToolWork work;
};

// The handler takes over the Reply and with it the duty to answer, since dispatch_request sends
// nothing for it afterwards.
struct DeferredRoute {
    std::string_view method;
    std::string_view path;
    DeferredHandler handler;
};

constexpr std::array ROUTES = {
    Route{"GET", "/healthz", healthz},
};

// A path appears once for each method it serves, and no pair of method and path appears twice. The
// tool value goes to serve_tool_call along with the work, so a new row needs the two to match.
constexpr std::array TOOL_ROUTES = {
    ToolRoute{"GET", "/v1/tts/voices", McpTool::ListVoices, list_voices},
    ToolRoute{"GET", "/v1/projects", McpTool::ListProjects, list_projects},
    ToolRoute{"POST", "/v1/projects", McpTool::CreateProject, create_project},
    ToolRoute{"PATCH", "/v1/projects", McpTool::UpdateProject, update_project},
    ToolRoute{"DELETE", "/v1/projects", McpTool::DeleteProject, delete_project},
    ToolRoute{"PATCH", "/v1/projects/settings", McpTool::SetProjectSettings, set_project_settings},
    ToolRoute{"GET", "/v1/files", McpTool::ReadFile, read_file},
    ToolRoute{"PUT", "/v1/files", McpTool::WriteFile, write_file},
    ToolRoute{"DELETE", "/v1/files", McpTool::DeletePath, delete_path},
    ToolRoute{"GET", "/v1/narration", McpTool::GetNarration, get_narration},
    ToolRoute{"DELETE", "/v1/narration", McpTool::DeleteNarration, delete_narration},
    ToolRoute{"POST", "/v1/narration/jobs", McpTool::NarrateFile, narrate_file},
    ToolRoute{"POST", "/v1/narration/speakers", McpTool::UpsertSpeaker, upsert_speaker},
    ToolRoute{"GET", "/v1/storyboard/shots", McpTool::ListShots, list_shots},
    ToolRoute{"POST", "/v1/storyboard/shots", McpTool::UpsertShot, upsert_shot},
    ToolRoute{"DELETE", "/v1/storyboard/shots", McpTool::DeleteShot, delete_shot},
    ToolRoute{"GET", "/v1/storyboard/assets", McpTool::ListAssets, list_assets},
    ToolRoute{"POST", "/v1/storyboard/assets", McpTool::UpsertAsset, upsert_asset},
    ToolRoute{"DELETE", "/v1/storyboard/assets", McpTool::DeleteAsset, delete_asset},
    ToolRoute{"PATCH", "/v1/storyboard/style-bible", McpTool::SetStyleBible, set_style_bible},
    ToolRoute{"POST", "/v1/imagegen/shot", McpTool::GenerateShotImage, generate_shot_image},
    ToolRoute{"POST", "/v1/imagegen/asset-reference", McpTool::GenerateAssetReference,
              generate_asset_reference},
};

constexpr std::array DEFERRED_ROUTES = {
    DeferredRoute{"POST", "/v1/tts/synthesize", synthesize_speech},
};

// Every path under /v1/ carries the bridge's own limit but the speech routes,
// which keep the server's default.
constexpr std::array<std::string_view, 3> UNLIMITED_PATHS = {"/healthz", "/v1/tts/voices",
                                                             "/v1/tts/synthesize"};

}  // namespace

// The exceptions are compared first because two of them also begin with "/v1/" and would otherwise
// get the bridge's limit. So "/v1/tts/synthesize" gets the default and "/v1/files" gets
// BODY_LIMIT_BYTES. The match is exact: "/v1/tts/voices/x" is no exception, and an unknown path
// under "/v1/" has the bridge's limit too.
std::size_t body_limit_for(std::string_view path) {
    for (std::string_view unlimited : UNLIMITED_PATHS) {
        if (path == unlimited) return DEFAULT_BODY_LIMIT_BYTES;
    }
    return path.starts_with("/v1/") ? BODY_LIMIT_BYTES : DEFAULT_BODY_LIMIT_BYTES;
}

// Paths and methods are compared byte for byte, so a trailing slash makes another path. No path
// stands in two tables, so their order does not change which route is found.
void dispatch_request(const BridgeState& state, BridgeRequest request, Reply reply) {
    // Remembers a path match whose method differed, which decides between 405 and 404 at the end.
    bool path_known = false;
    for (const DeferredRoute& route : DEFERRED_ROUTES) {
        if (route.path != request.path) continue;
        path_known = true;
        // The request is this function's own copy and is passed by reference, so a handler that
        // answers after returning must first copy what it needs. Returning at once also keeps the
        // moved-from reply from being used below.
        if (route.method == request.method) return route.handler(state, request, std::move(reply));
    }
    for (const Route& route : ROUTES) {
        if (route.path != request.path) continue;
        path_known = true;
        if (route.method == request.method) return reply(route.handler(state, request));
    }
    for (const ToolRoute& route : TOOL_ROUTES) {
        if (route.path != request.path) continue;
        path_known = true;
        if (route.method == request.method) {
            // The lambda refers to locals of this function, so it must not be kept beyond this
            // call. The work gets the AdmittedCall from the frame, not from here.
            return reply(serve_tool_call(state, request, route.tool, [&](const AdmittedCall& call) {
                return route.work(state, request, call);
            }));
        }
    }
    // PUT on "/v1/projects" meets the path but none of its methods and gets 405; "/v1/nothing"
    // meets no path and gets 404.
    reply(BridgeResponse::empty(path_known ? 405 : 404));
}

}  // namespace tolvane::mcp_socket
