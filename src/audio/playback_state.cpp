#include "audio/playback_state.hpp"

namespace tolvane::audio {

void kill_and_reap(std::optional<ChildHandle> child) {
    if (!child) return;
    (void)child->kill();
    (void)child->wait();
}

}  // namespace tolvane::audio
