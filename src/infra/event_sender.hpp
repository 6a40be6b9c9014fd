#pragma once
// How a module's set-up reaches the interface by event name: the payload is
// the event's JSON text. Answers the sink's error ("no event sink" while the
// window has none).
//
// Threads: any.

#include <functional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane {

using EventSender = std::function<TextResult<void>(std::string_view name, std::string payload)>;

}  // namespace tolvane
