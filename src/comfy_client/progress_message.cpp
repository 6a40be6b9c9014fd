/*
 * Builds the websocket address of a ComfyUI instance and turns the JSON texts it sends into
 * ProgressEvent values. The small readers answer "absent" for a missing key or a wrong type, and
 * parse_progress_message chains them, so a text is either mapped to one variant by its "type" or
 * dropped. Nothing is kept between calls; each message is judged by itself.
 */
#include "comfy_client/progress_message.hpp"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "comfy_client/exception_reason.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// Passes null through, so lookups nest without checks between them: if "status" is missing, the
// lookup of "exec_info" receives null and returns null too. The pointer refers into the caller's
// JSON value and must not outlive it.
const nlohmann::json* member(const nlohmann::json* object, const char* key) {
    if (object == nullptr || !object->is_object()) return nullptr;
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

std::optional<std::string> string_at(const nlohmann::json* object, const char* key) {
    const nlohmann::json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::uint32_t> count_at(const nlohmann::json* object, const char* key) {
    const nlohmann::json* value = member(object, key);
    // The JSON parser stores 3 as unsigned, -3 as signed and 3.0 as floating point, so only the
    // first passes. Reading 64 bits lets 4294967296 be refused below instead of wrapping to 0.
    if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
    const auto count = value->get<std::uint64_t>();
    if (count > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(count);
}

}  // namespace

TextResult<std::string> progress_socket_url(std::string_view base_url, std::string_view client_id) {
    std::string_view trimmed = base_url;
    while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
    std::string socket;
    if (trimmed.starts_with("https://")) {
        socket = "wss://" + std::string(trimmed.substr(8));
    } else if (trimmed.starts_with("http://")) {
        socket = "ws://" + std::string(trimmed.substr(7));
    } else {
        return std::unexpected(fmt::format("ComfyUI URL '{}' has no http(s) scheme", base_url));
    }
    return socket + "/ws?clientId=" + std::string(client_id);
}

std::optional<std::string> prompt_id_of(const nlohmann::json* data) {
    return string_at(data, "prompt_id");
}

std::string execution_error_text(const nlohmann::json* data) {
    if (data == nullptr || !data->is_object()) return "ComfyUI reported an execution error";
    const std::string reason =
        exception_reason(string_at(data, "exception_message").value_or("execution failed"), data);
    if (const auto node_type = string_at(data, "node_type")) {
        return fmt::format("ComfyUI execution error in {}: {}", *node_type, reason);
    }
    return "ComfyUI execution error: " + reason;
}

std::optional<ProgressEvent> parse_progress_message(std::string_view text) {
    // The false turns exceptions off: bad JSON gives a discarded value, which is no object, so the
    // "type" lookup fails and the text is dropped.
    const auto message = nlohmann::json::parse(text, nullptr, false);
    const auto type = string_at(&message, "type");
    if (!type) return std::nullopt;
    const nlohmann::json* data = member(&message, "data");
    if (*type == "status") {
        return StatusEvent{
            count_at(member(member(data, "status"), "exec_info"), "queue_remaining")};
    }
    if (*type == "executing") {
        return ExecutingEvent{prompt_id_of(data), string_at(data, "node")};
    }
    if (*type == "progress") {
        const auto value = count_at(data, "value");
        const auto max = count_at(data, "max");
        if (!value || !max) return std::nullopt;
        return ProgressStepEvent{*value, *max};
    }
    if (*type == "executed") return ExecutedEvent{prompt_id_of(data)};
    if (*type == "execution_cached") return ExecutionCachedEvent{prompt_id_of(data)};
    if (*type == "execution_error") {
        return ExecutionErrorEvent{prompt_id_of(data), execution_error_text(data)};
    }
    if (*type == "execution_interrupted") return ExecutionInterruptedEvent{prompt_id_of(data)};
    return std::nullopt;
}

}  // namespace tolvane::imagegen::comfy
