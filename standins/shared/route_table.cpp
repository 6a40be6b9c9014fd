#include "shared/route_table.hpp"

#include <algorithm>

namespace tolvane::standins {

void RouteTable::add(std::string method, std::string path, Handler handler) {
    m_routes[{std::move(method), std::move(path)}] = std::move(handler);
}

StandinReply RouteTable::answer(const StandinRequest& request) const {
    if (auto found = m_routes.find({request.method, request.path}); found != m_routes.end()) {
        return found->second(request);
    }
    bool path_known = std::ranges::any_of(
        m_routes, [&](const auto& route) { return route.first.second == request.path; });
    if (path_known) return StandinReply::json(405, R"({"error":{"message":"Method not allowed"}})");
    return StandinReply::json(404, R"({"error":{"message":"Not found"}})");
}

}  // namespace tolvane::standins
