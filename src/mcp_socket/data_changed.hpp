#pragma once
// The payload of the typed event "mcp-data-changed": which slice of a project
// the tool bridge has just changed. It carries no data; the listener re-fetches.

#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"

namespace tolvane::mcp_socket {

// Which slice of a project a tool-bridge change touched; the web interface
// re-fetches whatever it caches for that slice. Written as a bare string.
enum class McpDataDomain { Project, Settings, Files, Narration, Assets, Shots };
BOOST_DESCRIBE_ENUM(McpDataDomain, Project, Settings, Files, Narration, Assets, Shots)

constexpr auto json_enum(std::type_identity<McpDataDomain>) {
    return json::enumeration(json::Rename::Lower);
}

// One change made through the tool bridge, announced to the web interface.
struct McpDataChanged {
    std::string project_id;
    McpDataDomain domain = McpDataDomain::Project;
};
BOOST_DESCRIBE_STRUCT(McpDataChanged, (), (project_id, domain))

constexpr auto json_record(std::type_identity<McpDataChanged>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::mcp_socket
