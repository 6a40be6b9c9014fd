#pragma once
// How the memory manager and its monitor reach the web interface: a handle
// that sends one named event with its JSON payload and says whether that
// failed. The events rank above this module, so the set-up hook builds the
// handle on the shell's event channel; the memory code drops a failed
// emission without a log line.

#include <functional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::memory {

inline constexpr std::string_view SNAPSHOT_EVENT = "memory:snapshot";
inline constexpr std::string_view SERVICE_CHANGED_EVENT = "memory:service-changed";

using ShellHandle = std::function<TextResult<void>(std::string_view event, std::string payload)>;

}  // namespace tolvane::memory
