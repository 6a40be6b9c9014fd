#pragma once
// The gate's on/off switch: `figcountEnabled` of comfy_settings.json. Every
// write is a load-modify-save under the ComfyUI settings store's one mutex,
// so a toggle and a Settings save never lose each other's change; every
// other field is kept as loaded.
//
// Errors: the settings store's save texts ("Failed to create app data
// directory: …", "Failed to write ComfyUI settings: …").
// Threads: any; blocking (a small file).

#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::imagegen::figcount {

// Read afresh every time; false when the file is missing or unreadable.
bool gate_switch(const std::filesystem::path& app_dir);

TextResult<void> store_gate_switch(const std::filesystem::path& app_dir, bool enabled);

// Turns the switch on unless it already is; an on switch writes nothing.
TextResult<void> turn_gate_switch_on(const std::filesystem::path& app_dir);

}  // namespace tolvane::imagegen::figcount
