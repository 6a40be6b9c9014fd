#include "programs/tolvane-mcp/tool_registry.hpp"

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
    std::string name = route.descriptor.name;
    m_routes.insert_or_assign(std::move(name), std::move(route));
}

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

std::string tool_call_result(std::string_view structured) {
    // Written as text: a file's content can make the result tens of megabytes,
    // and the structured content goes in twice, escaped once as the text.
    std::string result = R"({"content":[{"text":)";
    result.reserve(2 * structured.size() + 96);
    json::append_string_literal(result, structured);
    result += R"(,"type":"text"}],"isError":false,"structuredContent":)";
    result += structured;
    result += '}';
    return result;
}

}  // namespace tolvane::mcp
