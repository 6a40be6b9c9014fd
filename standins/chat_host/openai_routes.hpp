#pragma once
// The OpenAI-compatible model listing of the chat host, under its prefix:
//
//   GET /v1/models → {"object": "list", "data": [{id, "object": "model", created, owned_by}]}
//
// When the host has an API key, the request must carry "Authorization: Bearer
// <key>"; without it, or with another key, it is refused 401 with the
// listing's error object. A host without a key takes any request.

#include <memory>
#include <optional>
#include <string>

#include "chat_host/chat_models.hpp"
#include "infra/clock.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::chat_host {

void add_openai_routes(RouteTable& routes, const std::string& prefix,
                       std::shared_ptr<ChatModels> models, std::optional<std::string> api_key,
                       const Clock& clock);

}  // namespace tolvane::standins::chat_host
