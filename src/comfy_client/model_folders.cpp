/*
 * Asks the server which model files each folder holds and reduces the answers to plain names.
 * Listing one folder is a blocking request whose parsed body goes through the tolerant name
 * reader. The fan-out posts that same request once per folder to an executor, then gathers the
 * results by position, so a failure stays a value in its own slot.
 */
#include "comfy_client/model_folders.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "comfy_client/json_member.hpp"
#include "infra/json/codec.hpp"
#include "infra/task.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {

std::vector<std::string> model_names_from_listing(const nlohmann::json& listing) {
    std::vector<std::string> names;
    if (!listing.is_array()) return names;
    for (const nlohmann::json& entry : listing) {
        // An object without "name" gives null here and is skipped below, like a non-string: ["a",
        // {"name": " b "}, 7] lists "a" and "b".
        const nlohmann::json* name = entry.is_object() ? json_member(entry, "name") : &entry;
        if (name == nullptr || !name->is_string()) continue;
        const std::string_view trimmed = trim_unicode_space(name->get_ref<const std::string&>());
        if (!trimmed.empty()) names.emplace_back(trimmed);
    }
    return names;
}

KindedResult<std::vector<std::string>> list_models_in_folder(const ComfyServer& server,
                                                             std::string_view folder) {
    const auto response = server.send({.url = fmt::format("/models/{}", folder)}, Limit::Quick);
    if (!response) return std::unexpected(response.error());
    // Has to come before the success check, which would turn the 404 of an absent folder into an
    // error.
    if (response->status == 404) return std::vector<std::string>{};
    if (!response->is_success()) {
        return std::unexpected(
            fmt::format("ComfyUI /models/{} answered {}", folder, response->status_text()));
    }
    const auto listing = json::parse(response->body);
    if (!listing) {
        return std::unexpected(fmt::format("{} did not return a model list for '{}': {}",
                                           server.base_url(), folder, listing.error().message));
    }
    return model_names_from_listing(*listing);
}

FolderListings fetch_model_folders(const ComfyServer& server, Executor& listings) {
    std::vector<Task<KindedResult<std::vector<std::string>>>> pending;
    pending.reserve(MODEL_FOLDERS.size());
    for (std::string_view folder : MODEL_FOLDERS) {
        // `server` is captured by reference, so the tasks must end before this function returns;
        // the loop below waits for them.
        pending.push_back(post_task(
            listings, [&server, folder] { return list_models_in_folder(server, folder); }));
    }
    FolderListings answers;
    // Slot i answers MODEL_FOLDERS[i] whatever order the tasks finish in. On a thread of
    // `listings` this wait could hold up the very tasks it waits for.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // A listing the executor dropped unrun (shutdown) or that threw
        // answers with the task's own sentence.
        auto finished = pending[i].get();
        if (finished) {
            // Two layers: `finished` tells whether the task ran, and the value inside may still be
            // the request's own error.
            answers[i] = std::move(*finished);
        } else {
            answers[i] = std::unexpected(finished.error().display());
        }
    }
    return answers;
}

}  // namespace tolvane::imagegen::comfy
