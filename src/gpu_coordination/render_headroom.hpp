#pragma once
// The free VRAM a render wants on its card before it starts: the user's
// figure from the ComfyUI settings when one is stored (a stored 0 stays 0),
// else the built-in default.
//
// Pure; any thread.

#include <cstdint>

#include "comfy_client/records.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::uint64_t DEFAULT_RENDER_HEADROOM_MB = 32768;

inline std::uint64_t render_headroom_mb(const imagegen::comfy::ComfySettings& settings) {
    return settings.min_free_before_render_mb.value_or(DEFAULT_RENDER_HEADROOM_MB);
}

}  // namespace tolvane::gpu_coordination
