/*
 * Turns one request method and its params into result text or an error. answer_request sends
 * tools/call to call_tool, which finds the route, runs it and returns finished text; the other
 * methods go through answer_from_memory, which builds a JSON value that is written out at the end.
 * Refusals travel back as McpError values through std::expected.
 */
#include "programs/tolvane-mcp/request_dispatch.hpp"

#include <string>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "programs/tolvane-mcp/guide.hpp"
#include "programs/tolvane-mcp/protocol_version.hpp"

namespace tolvane::mcp {

namespace {

// An answer from memory, before it is written.
using Answer = std::expected<nlohmann::json, McpError>;
// A tool call's answer, written as it came together.
using CallAnswer = std::expected<std::string, McpError>;

// Returns the bare unexpected value because it converts to both Answer and CallAnswer, so one
// helper serves every function below.
std::unexpected<McpError> refuse(int code, std::string message, nlohmann::json data = nullptr) {
    return std::unexpected(McpError{code, std::move(message), std::move(data)});
}

// The string member `key` of object params, or nothing.
const std::string* string_member(const nlohmann::json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto found = params.find(key);
    if (found == params.end() || !found->is_string()) return nullptr;
    // Points into params without copying, so the result is valid only while params lives
    // unchanged.
    return found->get_ptr<const std::string*>();
}

// The order of the checks matters. A name that was found proves params is an object, which the
// later lookups rely on, and the route is looked up early because the answer to a task request
// depends on it.
CallAnswer call_tool(const Sidecar& sidecar, const nlohmann::json& params) {
    const std::string* name = string_member(params, "name");
    if (name == nullptr) return refuse(INVALID_PARAMS, "tools/call needs params with a tool name");
    const ToolRoute* route = sidecar.tools().find(*name);
    // The key's presence is enough: a task of null is refused as well.
    if (params.contains("task")) {
        if (route != nullptr) {
            return refuse(INVALID_PARAMS, "Tool does not support task-based invocation");
        }
        log::info("mcp", "Enqueueing task for tool call: {}", *name);
        return refuse(INTERNAL_ERROR, "Task processing not implemented");
    }
    if (route == nullptr) return refuse(INVALID_PARAMS, "tool not found");
    auto arguments = params.find("arguments");
    // Missing and null arguments both reach the tool as an empty object, while an array such as
    // [1] is refused below.
    nlohmann::json given = nlohmann::json::object();
    if (arguments != params.end() && !arguments->is_null()) {
        if (!arguments->is_object()) {
            return refuse(INVALID_PARAMS, "tools/call arguments must be an object");
        }
        given = *arguments;
    }
    // The tool's own error is passed on unchanged, with its code and data.
    auto structured = route->call(given);
    if (!structured) return std::unexpected(std::move(structured).error());
    return tool_call_result(*structured);
}

Answer get_prompt(const nlohmann::json& params) {
    const std::string* name = string_member(params, "name");
    if (name == nullptr)
        return refuse(INVALID_PARAMS, "prompts/get needs params with a prompt name");
    if (auto found = guide::prompt(*name)) return *found;
    // The unknown name is repeated in data, so a client can read it without parsing the message.
    return refuse(INVALID_PARAMS,
                  "tolvane-mcp has no prompt named " + *name + ". The one it serves is init.",
                  {{"error_code", "not_found"}, {"name", *name}});
}

Answer read_resource(const nlohmann::json& params) {
    const std::string* uri = string_member(params, "uri");
    if (uri == nullptr) return refuse(INVALID_PARAMS, "resources/read needs params with a uri");
    if (auto found = guide::read(*uri)) return *found;
    // An unknown uri gets its own code, whereas a missing one counts as bad params.
    return refuse(RESOURCE_NOT_FOUND,
                  "tolvane-mcp has no resource at " + *uri +
                      ". The one it serves is tolvane://guide/best-practices.",
                  {{"error_code", "not_found"}, {"uri", *uri}});
}

nlohmann::json tool_list(const Sidecar& sidecar) {
    nlohmann::json tools = nlohmann::json::array();
    // Tools appear in the order the registry lists them, all in one answer with no cursor for a
    // next page.
    for (const ToolDescriptor* descriptor : sidecar.tools().list()) {
        tools.push_back(descriptor->to_json());
    }
    return {{"tools", std::move(tools)}};
}

// Of the methods served here, only prompts/get and resources/read look at params. Names must match
// exactly, and tools/call never gets this far because answer_request takes it first.
Answer answer_from_memory(const Sidecar& sidecar, std::string_view method,
                          const nlohmann::json& params) {
    if (method == "initialize") return sidecar.server_description(PROTOCOL_VERSION);
    // An explicit object, since a default JSON value would be written as null.
    if (method == "ping") return nlohmann::json::object();
    if (method == "tools/list") return tool_list(sidecar);
    if (method == "prompts/list") return nlohmann::json{{"prompts", guide::prompts()}};
    if (method == "prompts/get") return get_prompt(params);
    if (method == "resources/list") return nlohmann::json{{"resources", guide::resources()}};
    if (method == "resources/read") return read_resource(params);
    if (method == "resources/templates/list") {
        return nlohmann::json{{"resourceTemplates", nlohmann::json::array()}};
    }
    if (method == "completion/complete") {
        return nlohmann::json{{"completion", {{"values", nlohmann::json::array()}}}};
    }
    return refuse(METHOD_NOT_FOUND, std::string(method));
}

}  // namespace

std::expected<std::string, McpError> answer_request(const Sidecar& sidecar, std::string_view method,
                                                    const nlohmann::json& params) {
    // Handled apart because its answer is already JSON text; passing it through write_compact as a
    // value would quote it as a string.
    if (method == "tools/call") return call_tool(sidecar, params);
    auto answer = answer_from_memory(sidecar, method, params);
    if (!answer) return std::unexpected(std::move(answer).error());
    return json::write_compact(*answer);
}

}  // namespace tolvane::mcp
