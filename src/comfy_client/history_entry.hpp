#pragma once
// One prompt's `/history` entry: whether the instance finished the prompt,
// what it saved, or why it failed. A saved file wins over an error status,
// so a prompt that failed after writing its output still counts as finished.
//
// fetch_history_entry errors: "ComfyUI history request failed: {transport
// sentence}" (with the transport failure's kind and record) and "ComfyUI
// returned an unreadable /history response: {reason}". A status outside 200
// to 299, or an answer without the prompt's key, is NotFinished (the instance
// has no entry yet), not an error.
// Threads: any; fetching blocks within the server's request limit.

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/history_output.hpp"

namespace tolvane::imagegen::comfy {

struct HistoryNotFinished {
    bool operator==(const HistoryNotFinished&) const = default;
};
struct HistoryFinished {
    // May list no file at all.
    std::map<std::string, HistoryOutput> outputs;
};
struct HistoryFailed {
    std::string message;
    bool operator==(const HistoryFailed&) const = default;
};

using HistoryEntryState = std::variant<HistoryNotFinished, HistoryFinished, HistoryFailed>;

// The text of a failed entry whose status holds no readable execution error.
inline constexpr std::string_view DEFAULT_EXECUTION_ERROR_TEXT =
    "ComfyUI reported an execution error (see the ComfyUI log)";

// True when some node of the map lists at least one file.
bool lists_files(const std::map<std::string, HistoryOutput>& outputs);

// Never fails; `entry` is the value stored under the prompt id.
HistoryEntryState parse_history_entry(const nlohmann::json& entry);

// "ComfyUI execution error in {node_type or "unknown node"}: {exception}"
// of the last "execution_error" pair of status.messages that carries a text
// exception_message; none when there is no such pair.
std::optional<std::string> execution_error_message(const nlohmann::json& status);

KindedResult<HistoryEntryState> fetch_history_entry(const ComfyServer& server,
                                                    std::string_view prompt_id);

}  // namespace tolvane::imagegen::comfy
