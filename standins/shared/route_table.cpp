#include "shared/route_table.hpp"

#include <algorithm>

namespace tolvane::standins {

void RouteTable::add(std::string method, std::string path, Handler handler) {
    m_routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void RouteTable::add_prefix(std::string method, std::string prefix, Handler handler) {
    m_prefix_routes[{std::move(method), std::move(prefix)}] = std::move(handler);
}

const RouteTable::Handler* RouteTable::prefix_route(const std::string& method,
                                                    std::string_view path) const {
    const Handler* best = nullptr;
    std::size_t best_length = 0;
    for (const auto& [key, handler] : m_prefix_routes) {
        if (key.first == method && path.starts_with(key.second) &&
            (best == nullptr || key.second.size() > best_length)) {
            best = &handler;
            best_length = key.second.size();
        }
    }
    return best;
}

StandinReply RouteTable::answer(const StandinRequest& request) const {
    if (auto found = m_routes.find({request.method, request.path}); found != m_routes.end()) {
        return found->second(request);
    }
    if (const Handler* handler = prefix_route(request.method, request.path)) {
        return (*handler)(request);
    }
    bool path_known =
        std::ranges::any_of(
            m_routes, [&](const auto& route) { return route.first.second == request.path; }) ||
        std::ranges::any_of(m_prefix_routes, [&](const auto& route) {
            return request.path.starts_with(route.first.second);
        });
    if (path_known) return StandinReply::json(405, R"({"error":{"message":"Method not allowed"}})");
    return StandinReply::json(404, R"({"error":{"message":"Not found"}})");
}

}  // namespace tolvane::standins
