/*
 * Reads and writes the gate's flag through the ComfyUI settings store and keeps no copy of it, so
 * a change saved elsewhere shows on the next read.
 */
#include "imagegen_figcount/gate_switch.hpp"

#include "comfy_client/settings_store.hpp"

namespace tolvane::imagegen::figcount {

bool gate_switch(const std::filesystem::path& app_dir) {
    return comfy::load_settings(app_dir).figcount_enabled;
}

TextResult<void> store_gate_switch(const std::filesystem::path& app_dir, bool enabled) {
    const auto saved = comfy::update_settings(app_dir, [enabled](comfy::ComfySettings& settings) {
        settings.figcount_enabled = enabled;
    });
    // TextResult carries a plain string, so only the message of the store's error goes on.
    if (!saved) return std::unexpected(saved.error().message);
    return {};
}

TextResult<void> turn_gate_switch_on(const std::filesystem::path& app_dir) {
    if (gate_switch(app_dir)) return {};
    return store_gate_switch(app_dir, true);
}

}  // namespace tolvane::imagegen::figcount
