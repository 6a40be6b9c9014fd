#pragma once
// The cloud stand-in's root: GET "/" answers {"version":"<STANDIN_VERSION>"},
// what the application's connectivity check reads.

#include <string_view>

#include "shared/route_table.hpp"

namespace tolvane::standins::cloud {

inline constexpr std::string_view STANDIN_VERSION = "0.1.0-standin";

void add_service_info_routes(RouteTable& routes);

}  // namespace tolvane::standins::cloud
