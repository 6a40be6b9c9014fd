#include "programs/tolvane-mcp/tool_registry.hpp"

#include <utility>

#include "infra/json/codec.hpp"
#include "mcp_wire/answer_limits.hpp"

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

namespace {

// What the line around a call result takes: the id, the version and the keys.
constexpr std::size_t LINE_ALLOWANCE = 1024;
constexpr std::size_t RESULT_LIMIT = wire::ANSWER_LINE_LIMIT_BYTES - LINE_ALLOWANCE;
constexpr std::string_view BEFORE_TEXT = R"({"content":[{"text":)";
constexpr std::string_view BEFORE_STRUCTURED =
    R"(,"type":"text"}],"isError":false,"structuredContent":)";

// The result whose text item is `text`, written as a JSON string straight
// into it: a file's content can make the result megabytes long.
std::string call_result(std::string_view text, std::string_view structured) {
    std::string result;
    result.reserve(BEFORE_TEXT.size() + text.size() + BEFORE_STRUCTURED.size() + structured.size() +
                   3);
    result += BEFORE_TEXT;
    json::append_string_literal(result, text);
    result += BEFORE_STRUCTURED;
    result += structured;
    result += '}';
    return result;
}

std::string over_the_limit(std::size_t answer_bytes) {
    return wire::over_answer_limit(answer_bytes, RESULT_LIMIT);
}

McpError answer_too_large(std::size_t answer_bytes) {
    return {INTERNAL_ERROR,
            "Tolvane Studio carried out the call, but its answer would be " +
                over_the_limit(answer_bytes) +
                ", so it is left out. Ask for less at a time (one shot_id or asset_id, a file "
                "without include_paragraphs), or split the file into smaller files.",
            {{"error_code", "answer_too_large"},
             {"answer_bytes", answer_bytes},
             {"limit_bytes", RESULT_LIMIT}}};
}

}  // namespace

std::expected<std::string, McpError> tool_call_result(std::string_view structured) {
    std::string full = call_result(structured, structured);
    if (full.size() <= RESULT_LIMIT) return full;
    const std::size_t full_bytes = full.size();
    full = std::string();  // its megabytes go before the second one is built

    // The client reads structuredContent; the text only repeats it, so a
    // result too long to hold twice is sent once, with a note in its place.
    std::string lean = call_result(
        "The result is in structuredContent alone: with its copy as "
        "text the answer would be " +
            over_the_limit(full_bytes) + ".",
        structured);
    if (lean.size() <= RESULT_LIMIT) return lean;
    return std::unexpected(answer_too_large(lean.size()));
}

}  // namespace tolvane::mcp
