/*
 * Maps requests to handlers held in three maps: HTTP routes, prefix routes and websocket routes. A
 * lookup goes from the most specific kind to the least: the exact key, then patterns, then the
 * longest prefix. Lookups return pointers into the maps, so a route must not be replaced while a
 * handler found earlier is in use.
 */
#include "shared/route_table.hpp"

#include <algorithm>

namespace tolvane::standins {
namespace {

bool path_matches(std::string_view pattern, std::string_view path) {
    for (;;) {
        const std::size_t pattern_end = pattern.find('/');
        const std::size_t path_end = path.find('/');
        std::string_view segment = pattern.substr(0, pattern_end);
        if (segment != "*" && segment != path.substr(0, path_end)) return false;
        if (pattern_end == std::string_view::npos || path_end == std::string_view::npos) {
            // At least one side is at its last segment here, so the two are equal only when both
            // are.
            return pattern_end == path_end;
        }
        pattern.remove_prefix(pattern_end + 1);
        path.remove_prefix(path_end + 1);
    }
}

}  // namespace

void RouteTable::add(std::string method, std::string path, Handler handler) {
    m_routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void RouteTable::add_prefix(std::string method, std::string prefix, Handler handler) {
    m_prefix_routes[{std::move(method), std::move(prefix)}] = std::move(handler);
}

void RouteTable::add_websocket(std::string path, WebSocketHandler handler) {
    m_websockets[std::move(path)] = std::move(handler);
}

const RouteTable::WebSocketHandler* RouteTable::websocket(const std::string& path) const {
    if (auto found = m_websockets.find(path); found != m_websockets.end()) return &found->second;
    for (const auto& [pattern, handler] : m_websockets) {
        if (path_matches(pattern, path)) return &handler;
    }
    return nullptr;
}

const RouteTable::Handler* RouteTable::find(const std::string& method,
                                            const std::string& path) const {
    if (auto found = m_routes.find({method, path}); found != m_routes.end()) return &found->second;
    for (const auto& [route, handler] : m_routes) {
        if (route.first == method && path_matches(route.second, path)) return &handler;
    }
    return prefix_route(method, path);
}

const RouteTable::Handler* RouteTable::prefix_route(const std::string& method,
                                                    std::string_view path) const {
    const Handler* best = nullptr;
    std::size_t best_length = 0;
    for (const auto& [key, handler] : m_prefix_routes) {
        // The null check lets an empty prefix serve as a catch-all, since its length 0 is not
        // greater than best_length. Prefixes are compared as text, without regard to segment
        // borders.
        if (key.first == method && path.starts_with(key.second) &&
            (best == nullptr || key.second.size() > best_length)) {
            best = &handler;
            best_length = key.second.size();
        }
    }
    return best;
}

StandinReply RouteTable::answer(const StandinRequest& request) const {
    if (const Handler* handler = find(request.method, request.path)) return (*handler)(request);
    // find() has already failed for this method, so a path that matches here belongs to a route of
    // another method.
    bool path_known = std::ranges::any_of(m_routes,
                                          [&](const auto& route) {
                                              return path_matches(route.first.second, request.path);
                                          }) ||
                      std::ranges::any_of(m_prefix_routes, [&](const auto& route) {
                          return request.path.starts_with(route.first.second);
                      });
    if (path_known) return StandinReply::json(405, R"({"error":{"message":"Method not allowed"}})");
    return StandinReply::json(404, R"({"error":{"message":"Not found"}})");
}

}  // namespace tolvane::standins
