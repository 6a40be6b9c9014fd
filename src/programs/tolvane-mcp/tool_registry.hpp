#pragma once
// The 24 tools by name: each one's published descriptor and its call routine
// (decode the arguments into the parameter record, run the body, wrap the
// result). Built once at start-up and only read afterwards.

#include <expected>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/json/generic_text.hpp"
#include "programs/tolvane-mcp/json_schema.hpp"
#include "programs/tolvane-mcp/mcp_error.hpp"
#include "programs/tolvane-mcp/tool_descriptions.hpp"

namespace tolvane::mcp {

struct ToolDescriptor {
    std::string name;
    std::string description;
    nlohmann::json input_schema;
    nlohmann::json output_schema;

    // {"name", "description", "inputSchema", "outputSchema"}, nothing else.
    nlohmann::json to_json() const;
};

// The call result of a tool: its structuredContent as compact JSON with keys
// in byte order, or the JSON-RPC error.
using ToolOutcome = std::expected<std::string, McpError>;
using ToolCall = std::function<ToolOutcome(const nlohmann::json& arguments)>;

struct ToolRoute {
    ToolDescriptor descriptor;
    ToolCall call;
};

class ToolRegistry {
public:
    void add(ToolRoute route);
    // Exact, case-sensitive match of the whole name.
    const ToolRoute* find(std::string_view name) const;
    // Every descriptor, in ascending byte order of the names.
    std::vector<const ToolDescriptor*> list() const;

private:
    std::map<std::string, ToolRoute, std::less<>> m_routes;
};

// The schema for tools that take no parameters.
nlohmann::json empty_input_schema();

// The call result of a successful tool, compact with keys in byte order: the
// structured content (compact, keys in byte order) as structuredContent and
// as the one text item. When the answer would pass what an MCP client reads in
// one message, the text item says so instead of repeating the content; when
// even the content alone is too long, -32603 answer_too_large with
// {"answer_bytes", "limit_bytes"}.
std::expected<std::string, McpError> tool_call_result(std::string_view structured);

namespace detail {

// A published output schema must be an object schema; a described record is
// the only thing whose schema is one, so anything else fails to compile here
// rather than at start-up.
template <class R>
concept ToolResultRecord = json::detail::DescribedRecord<R>;

template <class R>
const nlohmann::json& cached_schema(SchemaRole role) {
    static const nlohmann::json input = schema_of<R>(SchemaRole::Input);
    static const nlohmann::json output = schema_of<R>(SchemaRole::Output);
    return role == SchemaRole::Input ? input : output;
}

template <class R>
ToolOutcome to_outcome(std::expected<R, McpError> result) {
    if (!result) return std::unexpected(std::move(result).error());
    return json::to_generic_text(*result);
}
// A body that forwards the bridge's answer gives its structured content as text already.
inline ToolOutcome to_outcome(ToolOutcome text) {
    return text;
}

}  // namespace detail

// A tool whose arguments decode into P and whose body returns R, or the text
// of its structured content, or an error.
// Arguments that do not decode never reach the body: -32602
// "failed to deserialize parameters: {reason}".
template <class P, detail::ToolResultRecord R, class Body>
ToolRoute tool_route(std::string name, Body body) {
    ToolDescriptor descriptor{name, std::string(tool_description(name)),
                              detail::cached_schema<P>(SchemaRole::Input),
                              detail::cached_schema<R>(SchemaRole::Output)};
    ToolCall call = [body = std::move(body)](const nlohmann::json& arguments) -> ToolOutcome {
        auto params = json::from_value<P>(arguments);
        if (!params) {
            return std::unexpected(McpError{
                INVALID_PARAMS, "failed to deserialize parameters: " + params.error().message, {}});
        }
        return detail::to_outcome(body(*params));
    };
    return {std::move(descriptor), std::move(call)};
}

// A tool without parameters: whatever arguments come are ignored.
template <detail::ToolResultRecord R, class Body>
ToolRoute parameterless_route(std::string name, Body body) {
    ToolDescriptor descriptor{name, std::string(tool_description(name)), empty_input_schema(),
                              detail::cached_schema<R>(SchemaRole::Output)};
    ToolCall call = [body = std::move(body)](const nlohmann::json&) -> ToolOutcome {
        return detail::to_outcome(body());
    };
    return {std::move(descriptor), std::move(call)};
}

}  // namespace tolvane::mcp
