/*
 * Maps mode names to modes, and modes to the routes and the dialect they stand for. The functions
 * keep no state that changes.
 */
#include "chat_host/chat_host_mode.hpp"

#include <algorithm>
#include <utility>

namespace tolvane::standins::chat_host {

// The match is exact and case-sensitive.
std::optional<ChatHostMode> mode_named(std::string_view name) {
    // The size must equal the number of entries: a spare element would have an empty name and the
    // mode Stock, so an empty name would be accepted.
    static constexpr std::array<std::pair<std::string_view, ChatHostMode>, 7> NAMES{{
        {"stock", ChatHostMode::Stock},
        {"swapping", ChatHostMode::Swapping},
        {"opaque", ChatHostMode::Opaque},
        {"no-ps", ChatHostMode::NoPs},
        {"no-unload", ChatHostMode::NoUnload},
        {"silent", ChatHostMode::Silent},
        {"redirect", ChatHostMode::Redirect},
    }};
    auto found = std::ranges::find(NAMES, name, &std::pair<std::string_view, ChatHostMode>::first);
    if (found == NAMES.end()) return std::nullopt;
    return found->second;
}

bool serves(ChatHostMode mode, const ChatRoute& route) {
    const bool management = route.path.starts_with("/api/");
    // Routes are told apart by path alone, without the method. With no default label, a compiler
    // can warn when a new mode is not handled here.
    switch (mode) {
        case ChatHostMode::Opaque:
            return !management;
        case ChatHostMode::NoPs:
            return route.path != PS_ROUTE.path;
        case ChatHostMode::NoUnload:
            return route.path != UNLOAD_ROUTE.path;
        case ChatHostMode::Stock:
        case ChatHostMode::Swapping:
        case ChatHostMode::Silent:
        case ChatHostMode::Redirect:
            return true;
    }
    return true;
}

Dialect dialect_of(ChatHostMode mode) {
    return mode == ChatHostMode::Swapping ? Dialect::ModelSwapping : Dialect::Stock;
}

}  // namespace tolvane::standins::chat_host
