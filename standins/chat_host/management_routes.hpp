#pragma once
// The management routes of the chat host, under its prefix, as far as its mode
// serves them (chat_host_mode.hpp):
//
//   GET  /api/version  → {"version": STANDIN_CHAT_HOST_VERSION}
//   GET  /api/tags     → {"models": [{name, model, modified_at, size, digest}]}, each with
//                        "wake_vram_bytes" on a model-swapping host
//   GET  /api/ps       → {"models": [{name, model, size, digest, expires_at, size_vram}]},
//                        each with "state", "wake_vram_bytes" (installed models) and
//                        "in_flight" on a model-swapping host
//   POST /api/chat     the unload, exactly unload_body(<name>) as application/json →
//                      {model, created_at, message, "done_reason": "unload", "done": true};
//                      any other body is refused 400 and flagged, a model neither
//                      installed nor resident 404 {"error": "model '<name>' not found"}.
//                      Every request is recorded in the unload log.
//
// A request that carries an Authorization header is refused 400 and flagged:
// management requests never send the endpoint's key.

#include <memory>
#include <string>
#include <string_view>

#include "chat_host/chat_host_mode.hpp"
#include "chat_host/chat_models.hpp"
#include "chat_host/misuse_log.hpp"
#include "chat_host/unload_log.hpp"
#include "infra/clock.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::chat_host {

inline constexpr std::string_view STANDIN_CHAT_HOST_VERSION = "0.9.6";

struct ManagementParts {
    std::shared_ptr<ChatModels> models;
    std::shared_ptr<UnloadLog> unloads;
    std::shared_ptr<MisuseLog> misuses;
    const Clock* clock = &system_clock();
};

void add_management_routes(RouteTable& routes, const std::string& prefix, ChatHostMode mode,
                           const ManagementParts& parts);

}  // namespace tolvane::standins::chat_host
