/*
 * Handles the ids of queued ComfyUI prompts at both ends of their life: the hook stores an id on
 * its row while a render runs, and the cancel step takes a list of ids and sends them to the
 * configured instance. The hook reports its failures only to the log.
 */
#include "imagegen/interrupted_renders.hpp"

#include <string>

#include "comfy_client/abandoned_prompt.hpp"
#include "comfy_client/settings_store.hpp"
#include "infra/log.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {
namespace {

constexpr std::string_view LOG_TARGET = "storyboard_shot_imagegen";

}  // namespace

void cancel_interrupted_prompts(const std::filesystem::path& app_dir,
                                std::span<const std::string> prompt_ids) {
    // With nothing to cancel, the settings are not even loaded.
    if (prompt_ids.empty()) return;
    const comfy::ComfySettings settings = comfy::load_settings(app_dir);
    if (settings.base_url.empty()) return;
    const comfy::ComfyServer server(settings.base_url);
    comfy::cancel_prompts(server, prompt_ids);
}

std::function<void(const std::string& prompt_id)> prompt_id_keeper(storyboard::MediaTable table,
                                                                   std::string project_id,
                                                                   std::string row_id) {
    // Captures by value, because the hook is called after this function has returned and its
    // parameters are gone.
    return [table, project_id = std::move(project_id),
            row_id = std::move(row_id)](const std::string& prompt_id) {
        // Capturing by reference is fine here: `failed` is used only within this one call of the
        // hook.
        const auto failed = [&](std::string_view error) {
            log::write(log::Level::Warn, LOG_TARGET, "could not keep the queued prompt's id",
                       {{"generation_id", row_id}, {"prompt_id", prompt_id}, {"error", error}});
        };
        // A fresh connection: none is held across a render.
        auto db = storyboard::open_storyboard_db(project_id);
        if (!db) return failed(db.error().display());
        const auto kept =
            storyboard::keep_comfy_prompt_id(*db, table, project_id, row_id, prompt_id);
        if (!kept) failed(kept.error().message);
    };
}

}  // namespace tolvane::imagegen
