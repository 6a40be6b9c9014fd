/*
 * Reads a prompt's entry from the server's /history answer and sorts it into finished, failed or
 * not finished. `fetch_history_entry` makes the request and finds the entry, and
 * `parse_history_entry` judges it from its outputs and status. Only a failed exchange or an
 * unreadable body is an error of the call; a failed render is an ordinary state.
 */
#include "comfy_client/history_entry.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "comfy_client/exception_reason.hpp"
#include "comfy_client/json_member.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// A shared null with static lifetime, so member_or_null can return a reference for a missing key
// and lookups can be chained without null checks.
const nlohmann::json NO_VALUE;

const nlohmann::json& member_or_null(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* found = json_member(object, key);
    return found == nullptr ? NO_VALUE : *found;
}

}  // namespace

bool lists_files(const std::map<std::string, HistoryOutput>& outputs) {
    for (const auto& [node, output] : outputs) {
        // A node may be present with no image list or an empty one; neither counts as a file.
        if (output.images && !output.images->empty()) return true;
    }
    return false;
}

std::optional<std::string> execution_error_message(const nlohmann::json& status) {
    const nlohmann::json* messages = json_member(status, "messages");
    if (messages == nullptr || !messages->is_array()) return std::nullopt;
    // Searched from the end, so the latest execution error with a usable message wins. Each
    // message is expected as [name, data]; entries of another shape are skipped, not treated as
    // errors.
    for (auto pair = messages->rbegin(); pair != messages->rend(); ++pair) {
        if (!pair->is_array() || pair->size() < 2) continue;
        const nlohmann::json& name = (*pair)[0];
        if (!name.is_string() || name.get_ref<const std::string&>() != "execution_error") continue;
        const nlohmann::json& data = (*pair)[1];
        const nlohmann::json& exception = member_or_null(data, "exception_message");
        if (!exception.is_string()) continue;
        const nlohmann::json& node_type = member_or_null(data, "node_type");
        return fmt::format("ComfyUI execution error in {}: {}",
                           node_type.is_string() ? node_type.get<std::string>() : "unknown node",
                           exception_reason(exception.get<std::string>(), &data));
    }
    return std::nullopt;
}

HistoryEntryState parse_history_entry(const nlohmann::json& entry) {
    const nlohmann::json& status = member_or_null(entry, "status");
    const nlohmann::json& completed = member_or_null(status, "completed");
    auto outputs = read_history_outputs(member_or_null(entry, "outputs"));
    // Files are checked before the status: an entry with status "error" that still lists an image
    // counts as finished, and its pictures are kept.
    if (lists_files(outputs)) return HistoryFinished{std::move(outputs)};
    const nlohmann::json& status_str = member_or_null(status, "status_str");
    if (status_str.is_string() && status_str.get_ref<const std::string&>() == "error") {
        return HistoryFailed{
            execution_error_message(status).value_or(std::string(DEFAULT_EXECUTION_ERROR_TEXT))};
    }
    // Reached only when no files are listed, so this is a render that completed without pictures;
    // the caller gets outputs that hold none.
    if (completed.is_boolean() && completed.get<bool>()) return HistoryFinished{std::move(outputs)};
    return HistoryNotFinished{};
}

KindedResult<HistoryEntryState> fetch_history_entry(const ComfyServer& server,
                                                    std::string_view prompt_id) {
    const auto response =
        server.send({.url = "/history/" + std::string(prompt_id)}, Limit::Request);
    if (!response) {
        return std::unexpected(prefixed("ComfyUI history request failed: ", response.error()));
    }
    // A refusal by status is not an error here; it looks the same to the caller as a prompt that
    // has no entry yet.
    if (!response->is_success()) return HistoryNotFinished{};
    const auto answer = json::parse(response->body);
    if (!answer) {
        return std::unexpected("ComfyUI returned an unreadable /history response: " +
                               answer.error().message);
    }
    if (!answer->is_object()) {
        return std::unexpected(
            "ComfyUI returned an unreadable /history response: the answer is not a JSON object");
    }
    // The answer is keyed by prompt id, so the entry sits one level down; without that key the
    // prompt counts as not finished.
    const nlohmann::json* entry = json_member(*answer, prompt_id);
    if (entry == nullptr) return HistoryNotFinished{};
    return parse_history_entry(*entry);
}

}  // namespace tolvane::imagegen::comfy
