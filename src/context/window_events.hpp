#pragma once
// The events the shell itself sends to the page.

#include <string_view>

namespace tolvane::context {

// Sent, with a null payload, when the user asks to close the main window.
inline constexpr std::string_view CLOSE_REQUESTED_EVENT = "window:close-requested";

}  // namespace tolvane::context
