#include "programs/tolvane-mcp/rpc_message.hpp"

#include <array>
#include <optional>
#include <type_traits>
#include <utility>

#include "infra/json/codec.hpp"
#include "infra/json/lone_surrogates.hpp"
#include "infra/utf8.hpp"

namespace tolvane::mcp {

namespace {

// Methods of the protocol: a line naming one of them must be well-formed.
constexpr std::array<std::string_view, 27> PROTOCOL_METHODS = {
    "initialize",
    "ping",
    "tools/list",
    "tools/call",
    "prompts/list",
    "prompts/get",
    "resources/list",
    "resources/read",
    "resources/templates/list",
    "resources/subscribe",
    "resources/unsubscribe",
    "completion/complete",
    "logging/setLevel",
    "tasks/get",
    "tasks/list",
    "tasks/result",
    "tasks/cancel",
    "notifications/initialized",
    "notifications/cancelled",
    "notifications/progress",
    "notifications/message",
    "notifications/roots/list_changed",
    "notifications/resources/updated",
    "notifications/resources/list_changed",
    "notifications/tools/list_changed",
    "notifications/prompts/list_changed",
    "notifications/tasks/status",
};

bool is_protocol_method(std::string_view method) {
    for (std::string_view known : PROTOCOL_METHODS) {
        if (known == method) return true;
    }
    return false;
}

RpcMessage unparsable(std::string reason) {
    RpcMessage out;
    out.reason = std::move(reason);
    return out;
}

RpcMessage invalid(std::string reason, nlohmann::json id = nullptr) {
    RpcMessage out;
    out.kind = RpcMessage::Kind::Invalid;
    out.id = std::move(id);
    out.reason = std::move(reason);
    return out;
}

bool is_usable_id(const nlohmann::json& id) {
    return id.is_string() || id.is_number_integer();
}

// The members that say what a line is, read past everything else unread.
struct Envelope {
    std::optional<nlohmann::json> jsonrpc;
    std::optional<nlohmann::json> id;
    std::optional<nlohmann::json> method;
};
BOOST_DESCRIBE_STRUCT(Envelope, (), (jsonrpc, id, method))
constexpr auto json_record(std::type_identity<Envelope>) {
    return json::record({}, json::field("jsonrpc", json::Flag::Optional),
                        json::field("id", json::Flag::Optional),
                        json::field("method", json::Flag::Optional));
}

// A line the reader refused although its syntax holds: a request whose id,
// version and method read is answered on its id for its params; one with an
// id but no request's shape is invalid on that id; anything else stays
// unparsable.
RpcMessage refused_line(std::string_view line, std::string reason) {
    auto envelope = json::from_text<Envelope>(line);
    if (!envelope || !envelope->id || !is_usable_id(*envelope->id)) {
        return unparsable(std::move(reason));
    }
    const bool request = envelope->jsonrpc == nlohmann::json("2.0") && envelope->method &&
                         envelope->method->is_string();
    if (!request) return invalid(std::move(reason), *envelope->id);
    RpcMessage out;
    out.kind = RpcMessage::Kind::BadParams;
    out.id = *envelope->id;
    out.method = envelope->method->get<std::string>();
    out.reason = std::move(reason);
    return out;
}

}  // namespace

RpcMessage read_rpc_message(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Hosts write JavaScript strings, which may hold half of a surrogate pair;
    // refusing the line would end the session, so the half reads as U+FFFD.
    auto parsed = json::parse_replacing_lone_surrogates(line);
    if (!parsed) return refused_line(line, parsed.error().display());
    const nlohmann::json& value = *parsed;
    if (!value.is_object()) return invalid("a JSON-RPC message must be an object");

    auto jsonrpc = value.find("jsonrpc");
    bool versioned = jsonrpc != value.end() && *jsonrpc == "2.0";
    auto method = value.find("method");
    auto id = value.find("id");
    bool has_method = method != value.end() && method->is_string();
    bool has_id = id != value.end() && is_usable_id(*id);
    nlohmann::json usable_id = has_id ? *id : nlohmann::json();

    if (!versioned) {
        // A host's own notification, of a method no MCP peer serves, is let
        // pass; a line that names no method at all is no message and is refused.
        if (id == value.end() && has_method && !is_protocol_method(method->get<std::string>())) {
            RpcMessage skipped;
            skipped.kind = RpcMessage::Kind::Skipped;
            return skipped;
        }
        return invalid("missing field `jsonrpc` or a version other than \"2.0\"",
                       std::move(usable_id));
    }

    RpcMessage out;
    if (has_method) {
        out.method = method->get<std::string>();
        auto params = value.find("params");
        if (params != value.end()) out.params = *params;
        if (id == value.end()) {
            out.kind = RpcMessage::Kind::Notification;
            return out;
        }
        if (!has_id) return invalid("a request id must be a string or an integer");
        out.kind = RpcMessage::Kind::Request;
        out.id = *id;
        return out;
    }
    if (has_id && (value.contains("result") || value.contains("error"))) {
        out.kind = RpcMessage::Kind::Response;
        out.id = *id;
        return out;
    }
    return invalid("neither a request, a notification nor a response", std::move(usable_id));
}

bool is_refused(const RpcMessage& message) {
    return message.kind == RpcMessage::Kind::Unparsable ||
           message.kind == RpcMessage::Kind::Invalid || message.kind == RpcMessage::Kind::BadParams;
}

McpError refusal_of(const RpcMessage& message) {
    // The reason comes from the JSON reader and may quote what it read.
    std::string reason = utf8::to_lossy(message.reason);
    switch (message.kind) {
        case RpcMessage::Kind::Unparsable:
            return {PARSE_ERROR, "Parse error: " + reason, nullptr};
        case RpcMessage::Kind::BadParams:
            return {INVALID_PARAMS, "Invalid params: " + reason, nullptr};
        default:
            return {INVALID_REQUEST, "Invalid Request: " + reason, nullptr};
    }
}

std::string rpc_result_line(const nlohmann::json& id, std::string_view result) {
    std::string line = R"({"id":)" + json::write_compact(id) + R"(,"jsonrpc":"2.0","result":)";
    line.reserve(line.size() + result.size() + 1);
    line += result;
    line += '}';
    return line;
}

std::string rpc_error_line(const nlohmann::json& id, const nlohmann::json& error) {
    return json::write_compact({{"jsonrpc", "2.0"}, {"id", id}, {"error", error}});
}

}  // namespace tolvane::mcp
