/*
 * Finds a prompt in the ComfyUI queue and tells whether that queue is empty. The two JSON
 * functions work on a parsed value alone; read_queue_placement fetches and parses /queue, then
 * hands the result to queue_placement. Each step that fails returns Unknown before the queue is
 * searched.
 */
#include "comfy_client/queue_placement.hpp"

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// Absence counts as empty, but a value of another type, such as null or a string, does not, so an
// unexpected shape never makes the queue look idle.
bool empty_or_missing(const nlohmann::json& queue, const char* key) {
    const auto found = queue.find(key);
    return found == queue.end() || (found->is_array() && found->empty());
}

// Searches every string in an entry instead of a fixed position: in [[7, "abc", {}]] the id "abc"
// matches at the second element, while the number and the object are passed over. Entries that are
// not arrays are skipped.
bool lists(const nlohmann::json& queue, const char* key, std::string_view prompt_id) {
    const auto found = queue.find(key);
    if (found == queue.end() || !found->is_array()) return false;
    for (const auto& entry : *found) {
        if (!entry.is_array()) continue;
        for (const auto& element : entry) {
            if (element.is_string() && element.get_ref<const std::string&>() == prompt_id) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool queue_idle(const nlohmann::json& queue) {
    if (!queue.is_object()) return false;
    return empty_or_missing(queue, "queue_running") && empty_or_missing(queue, "queue_pending");
}

QueuePlacement queue_placement(const nlohmann::json& queue, std::string_view prompt_id) {
    if (!queue.is_object()) return QueuePlacement::NotQueued;
    // Running is tested first, so an id listed under both keys counts as Running.
    if (lists(queue, "queue_running", prompt_id)) return QueuePlacement::Running;
    if (lists(queue, "queue_pending", prompt_id)) return QueuePlacement::Pending;
    return QueuePlacement::NotQueued;
}

QueuePlacement read_queue_placement(const ComfyServer& server, std::string_view prompt_id) {
    const auto response = server.send({.url = "/queue"}, Limit::Request);
    if (!response) {
        log::write(log::Level::Warn, "comfy", "could not read the ComfyUI queue",
                   {{"error", response.error().message}});
        return QueuePlacement::Unknown;
    }
    if (!response->is_success()) {
        log::write(log::Level::Warn, "comfy", "ComfyUI /queue answered non-200",
                   {{"status", response->status_text()}});
        return QueuePlacement::Unknown;
    }
    const auto queue = json::parse(response->body);
    if (!queue) {
        log::write(log::Level::Warn, "comfy", "unreadable /queue response",
                   {{"error", queue.error().message}});
        return QueuePlacement::Unknown;
    }
    return queue_placement(*queue, prompt_id);
}

}  // namespace tolvane::imagegen::comfy
