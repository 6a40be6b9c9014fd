/*
 * Keeps the tool routes by name for lookup and listing, and wraps a tool's output in the MCP
 * result shape. Lookups hand out pointers into the registry, so it must outlive them.
 */
#include "servers/tolvane-mcp/tool_registry.hpp"

#include <utility>

#include "infra/json/codec.hpp"

namespace tolvane::mcp {

nlohmann::json ToolDescriptor::to_json() const {
    return {{"name", name},
            {"description", description},
            {"inputSchema", input_schema},
            {"outputSchema", output_schema}};
}

void ToolRegistry::add(ToolRoute route) {
    // Copied before the route is moved; reading the name within the same call could meet a
    // moved-from string. Adding a name again replaces the earlier route.
    std::string name = route.descriptor.name;
    m_routes.insert_or_assign(std::move(name), std::move(route));
}

// Returns null for an unknown name, so callers must check.
const ToolRoute* ToolRegistry::find(std::string_view name) const {
    auto found = m_routes.find(name);
    return found == m_routes.end() ? nullptr : &found->second;
}

std::vector<const ToolDescriptor*> ToolRegistry::list() const {
    std::vector<const ToolDescriptor*> out;
    for (const auto& [name, route] : m_routes) out.push_back(&route.descriptor);
    return out;
}

nlohmann::json empty_input_schema() {
    return {{"type", "object"}, {"properties", nlohmann::json::object()}};
}

// The order matters: the text is serialized from `structured` before that value is moved into the
// result.
nlohmann::json tool_call_result(nlohmann::json structured) {
    // Assembled by moves: a file's text can make the value tens of megabytes.
    nlohmann::json text = {{"type", "text"}, {"text", json::write_compact(structured)}};
    nlohmann::json result = nlohmann::json::object();
    result["content"] = nlohmann::json::array();
    result["content"].push_back(std::move(text));
    result["structuredContent"] = std::move(structured);
    result["isError"] = false;
    return result;
}

}  // namespace tolvane::mcp
