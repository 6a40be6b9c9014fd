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

namespace tolvane::mcp_socket {
namespace {

using Handler = BridgeResponse (*)(const BridgeState&, const BridgeRequest&);
using DeferredHandler = void (*)(const BridgeState&, const BridgeRequest&, Reply);

struct Route {
    std::string_view method;
    std::string_view path;
    Handler handler;
};

struct DeferredRoute {
    std::string_view method;
    std::string_view path;
    DeferredHandler handler;
};

constexpr std::array ROUTES = {
    Route{"GET", "/healthz", healthz},
    Route{"GET", "/v1/tts/voices", list_voices},
    Route{"GET", "/v1/projects", list_projects},
    Route{"POST", "/v1/projects", create_project},
    Route{"PATCH", "/v1/projects", update_project},
    Route{"DELETE", "/v1/projects", delete_project},
    Route{"PATCH", "/v1/projects/settings", set_project_settings},
    Route{"GET", "/v1/files", read_file},
    Route{"PUT", "/v1/files", write_file},
    Route{"DELETE", "/v1/files", delete_path},
    Route{"GET", "/v1/narration", get_narration},
    Route{"DELETE", "/v1/narration", delete_narration},
    Route{"POST", "/v1/narration/jobs", narrate_file},
    Route{"POST", "/v1/narration/speakers", upsert_speaker},
    Route{"GET", "/v1/storyboard/shots", list_shots},
    Route{"POST", "/v1/storyboard/shots", upsert_shot},
    Route{"DELETE", "/v1/storyboard/shots", delete_shot},
    Route{"GET", "/v1/storyboard/assets", list_assets},
    Route{"POST", "/v1/storyboard/assets", upsert_asset},
    Route{"DELETE", "/v1/storyboard/assets", delete_asset},
    Route{"PATCH", "/v1/storyboard/style-bible", set_style_bible},
    Route{"POST", "/v1/imagegen/shot", generate_shot_image},
    Route{"POST", "/v1/imagegen/asset-reference", generate_asset_reference},
};

constexpr std::array DEFERRED_ROUTES = {
    DeferredRoute{"POST", "/v1/tts/synthesize", synthesize_speech},
};

// Every path under /v1/ carries the bridge's own limit but the speech routes,
// which keep the server's default.
constexpr std::array<std::string_view, 3> UNLIMITED_PATHS = {"/healthz", "/v1/tts/voices",
                                                             "/v1/tts/synthesize"};

}  // namespace

std::size_t body_limit_for(std::string_view path) {
    for (std::string_view unlimited : UNLIMITED_PATHS) {
        if (path == unlimited) return DEFAULT_BODY_LIMIT_BYTES;
    }
    return path.starts_with("/v1/") ? BODY_LIMIT_BYTES : DEFAULT_BODY_LIMIT_BYTES;
}

void dispatch_request(const BridgeState& state, BridgeRequest request, Reply reply) {
    bool path_known = false;
    for (const DeferredRoute& route : DEFERRED_ROUTES) {
        if (route.path != request.path) continue;
        path_known = true;
        if (route.method == request.method) return route.handler(state, request, std::move(reply));
    }
    for (const Route& route : ROUTES) {
        if (route.path != request.path) continue;
        path_known = true;
        if (route.method == request.method) return reply(route.handler(state, request));
    }
    reply(BridgeResponse::empty(path_known ? 405 : 404));
}

}  // namespace tolvane::mcp_socket
