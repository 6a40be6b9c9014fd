#pragma once
// The voice used when nobody names one: the application's health answer
// without a default voice, and the sidecar without TOLVANE_DEFAULT_VOICE.

#include <string_view>

namespace tolvane::mcp {

inline constexpr std::string_view DEFAULT_VOICE_FALLBACK = "am_michael";

}  // namespace tolvane::mcp
