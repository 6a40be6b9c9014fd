#pragma once
// A bounded wait for a system program's exit, polled on the injected clock,
// so that no speech or playback command waits on a program that hangs.
//
// Errors: the wait's IoError inside the answer. Threads: any; blocks the
// calling thread (the commands run it on the blocking pool).

#include <chrono>
#include <expected>
#include <optional>

#include "infra/child_handle.hpp"
#include "infra/clock.hpp"

namespace tolvane::audio {

inline constexpr std::chrono::milliseconds EXIT_POLL{20};

// How `child` ended when it did within `limit`, polled every EXIT_POLL;
// nullopt when the limit passed first, the child still running.
std::optional<std::expected<ExitStatus, IoError>> wait_within(ChildHandle& child,
                                                              const Clock& clock,
                                                              std::chrono::nanoseconds limit);

}  // namespace tolvane::audio
