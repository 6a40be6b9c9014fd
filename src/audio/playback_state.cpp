/*
 * Hands one child process slot from owner to owner by raising a number on each claim or release.
 */
#include "audio/playback_state.hpp"

#include <utility>

namespace tolvane::audio {

SlotClaim claim_slot(AudioPlaybackState& state) {
    return {.owner = ++state.owner, .previous = std::exchange(state.child, std::nullopt)};
}

std::optional<ChildHandle> release_slot(AudioPlaybackState& state) {
    ++state.owner;
    return std::exchange(state.child, std::nullopt);
}

bool fill_slot(AudioPlaybackState& state, std::uint64_t owner, ChildHandle child) {
    // If claim 4 is still spawning when a stop raises the number to 5, its child is ended here and
    // the slot stays untouched.
    if (state.owner != owner) {
        kill_and_reap(std::move(child));
        return false;
    }
    state.child.emplace(std::move(child));
    return true;
}

bool holds_child_of(const AudioPlaybackState& state, std::uint64_t owner) {
    return state.child.has_value() && state.owner == owner;
}

void kill_and_reap(std::optional<ChildHandle> child) {
    if (!child) return;
    (void)child->kill();
    (void)child->wait();
}

}  // namespace tolvane::audio
