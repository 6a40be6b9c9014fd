/*
 * Serves the instance's statistics and its memory release, both backed by one shared GpuCard. The
 * RAM figures and the version are constants, while the device entry is read from the card at each
 * request. A free request only asks the card for a release, so statistics read straight afterwards
 * can still show the models loaded.
 */
#include "comfyui/system_routes.hpp"

#include "comfyui/comfy_standin.hpp"
#include "comfyui/route_replies.hpp"

namespace tolvane::standins::comfyui {

namespace {

struct FreeRequest {
    std::optional<bool> unload_models;
    std::optional<bool> free_memory;
};
BOOST_DESCRIBE_STRUCT(FreeRequest, (), (unload_models, free_memory))

constexpr std::uint64_t RAM_TOTAL = 64 * GIB;
constexpr std::uint64_t RAM_FREE = 40 * GIB;

}  // namespace

void add_system_routes(RouteTable& routes, const std::string& prefix,
                       std::shared_ptr<GpuCard> card) {
    routes.add("GET", prefix + "/system_stats", [card](const StandinRequest&) {
        const GpuCardReading reading = card->read();
        SystemStats stats;
        stats.system.ram_total = RAM_TOTAL;
        stats.system.ram_free = RAM_FREE;
        stats.system.comfyui_version = std::string(STANDIN_COMFYUI_VERSION);
        stats.devices.push_back({reading.name, "cuda", 0, reading.vram_total, reading.vram_free,
                                 reading.torch_vram_total, reading.torch_vram_free});
        return json_reply(stats);
    });
    routes.add("POST", prefix + "/free", [card](const StandinRequest& request) {
        // An empty body is parsed as {}, so it succeeds and releases nothing instead of being
        // refused as malformed JSON.
        auto body = json::from_text<FreeRequest>(request.body.empty() ? "{}" : request.body);
        if (!body) return refusal(400, body.error().message);
        if (body->unload_models.value_or(false) || body->free_memory.value_or(false)) {
            card->request_release();
        }
        return empty_success();
    });
}

}  // namespace tolvane::standins::comfyui
