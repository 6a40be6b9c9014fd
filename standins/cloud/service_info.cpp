#include "cloud/service_info.hpp"

#include <string>

namespace tolvane::standins::cloud {

void add_service_info_routes(RouteTable& routes) {
    routes.add("GET", "/", [](const StandinRequest&) {
        return StandinReply::json(200, R"({"version":")" + std::string(STANDIN_VERSION) + R"("})");
    });
}

}  // namespace tolvane::standins::cloud
