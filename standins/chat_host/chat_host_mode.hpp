#pragma once
// The ways a chat host can behave, and the routes each one serves. Paths are
// relative to the host's prefix.
//
//   stock      the management routes and /v1/models
//   swapping   the same, as a model-swapping server: per-model lifecycle
//              words, wake sizes and in-flight counts, and unloads that put
//              models to sleep
//   opaque     /v1/models only; every /api path answers 404
//   no-ps      stock without /api/ps (404)
//   no-unload  stock without POST /api/chat (404)
//   silent     every route takes the request and never answers
//   redirect   every route answers a redirect to the same route under
//              "/redirected", where following it is flagged (misuse_log.hpp)

#include <array>
#include <optional>
#include <string_view>

#include "chat_host/chat_models.hpp"

namespace tolvane::standins::chat_host {

enum class ChatHostMode { Stock, Swapping, Opaque, NoPs, NoUnload, Silent, Redirect };

// The mode of a program option's name ("no-ps"); nullopt for an unknown name.
std::optional<ChatHostMode> mode_named(std::string_view name);

struct ChatRoute {
    std::string_view method;
    std::string_view path;
};

inline constexpr ChatRoute VERSION_ROUTE{"GET", "/api/version"};
inline constexpr ChatRoute TAGS_ROUTE{"GET", "/api/tags"};
inline constexpr ChatRoute PS_ROUTE{"GET", "/api/ps"};
inline constexpr ChatRoute UNLOAD_ROUTE{"POST", "/api/chat"};
inline constexpr ChatRoute MODELS_ROUTE{"GET", "/v1/models"};
inline constexpr std::array<ChatRoute, 5> CHAT_ROUTES{VERSION_ROUTE, TAGS_ROUTE, PS_ROUTE,
                                                      UNLOAD_ROUTE, MODELS_ROUTE};

// Where a redirecting host points, before the route's own path.
inline constexpr std::string_view REDIRECT_TARGET = "/redirected";

// Whether the mode has a handler on the route (silent and redirect do, behind their faults).
bool serves(ChatHostMode mode, const ChatRoute& route);
Dialect dialect_of(ChatHostMode mode);

}  // namespace tolvane::standins::chat_host
