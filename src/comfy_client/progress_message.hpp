#pragma once
// The progress socket's address and the messages the client understands.
// Every message is a JSON object with a string "type" and usually a "data"
// object; kinds not listed in ProgressEvent are dropped. Counts are unsigned
// 32-bit; anything but a non-negative integer is absent (and a "progress"
// message without both counts is dropped whole).
// Pure; any thread.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

struct StatusEvent {
    // data.status.exec_info.queue_remaining, the running job included.
    std::optional<std::uint32_t> queue_remaining;
    bool operator==(const StatusEvent&) const = default;
};
struct ExecutingEvent {
    std::optional<std::string> prompt_id;
    // Absent (null on the wire) when the prompt has finished.
    std::optional<std::string> node;
    bool operator==(const ExecutingEvent&) const = default;
};
struct ProgressStepEvent {
    std::uint32_t value = 0;
    std::uint32_t max = 0;
    bool operator==(const ProgressStepEvent&) const = default;
};
struct ExecutedEvent {
    std::optional<std::string> prompt_id;
    bool operator==(const ExecutedEvent&) const = default;
};
struct ExecutionCachedEvent {
    std::optional<std::string> prompt_id;
    bool operator==(const ExecutionCachedEvent&) const = default;
};
struct ExecutionErrorEvent {
    std::optional<std::string> prompt_id;
    std::string message;
    bool operator==(const ExecutionErrorEvent&) const = default;
};
struct ExecutionInterruptedEvent {
    std::optional<std::string> prompt_id;
    bool operator==(const ExecutionInterruptedEvent&) const = default;
};

using ProgressEvent =
    std::variant<StatusEvent, ExecutingEvent, ProgressStepEvent, ExecutedEvent,
                 ExecutionCachedEvent, ExecutionErrorEvent, ExecutionInterruptedEvent>;

// The base address without trailing "/", its "http://" or "https://" (exact,
// lower case) turned into "ws://" or "wss://", then "/ws?clientId=" and the
// id. Error: "ComfyUI URL '{base}' has no http(s) scheme".
TextResult<std::string> progress_socket_url(std::string_view base_url, std::string_view client_id);

std::optional<ProgressEvent> parse_progress_message(std::string_view text);

// "ComfyUI execution error in {node_type}: {reason}", "ComfyUI execution
// error: {reason}" (reason: exception_message or "execution failed"), or
// "ComfyUI reported an execution error" without a data object.
std::string execution_error_text(const nlohmann::json* data);

// data.prompt_id when `data` is an object holding it as a string.
std::optional<std::string> prompt_id_of(const nlohmann::json* data);

}  // namespace tolvane::imagegen::comfy
