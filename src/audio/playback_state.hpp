#pragma once
// The one child process that system speech and native playback share: a
// speech process and a player replace each other, and each command acts on
// whatever the slot holds. Registered once as managed state at set-up.
//
// Threads: any; `child` only with `lock` held, which serves waiters in
// arrival order.

#include <optional>

#include "infra/child_handle.hpp"
#include "infra/fifo_shared_mutex.hpp"

namespace tolvane::audio {

struct AudioPlaybackState {
    FifoSharedMutex lock;
    std::optional<ChildHandle> child;
};

// Ends a child taken out of the slot:
// SIGKILL, then its exit is reaped; every error is ignored.
void kill_and_reap(std::optional<ChildHandle> child);

}  // namespace tolvane::audio
