#pragma once
// The one child process that system speech and native playback share: a
// speech process and a player replace each other, and each command acts on
// whatever the slot holds. Registered once as managed state at set-up.
//
// The slot knows its owner: every start claims it under a new number before
// it spawns, and every stop ends all claims, so a start that finds a newer
// claim when its child is ready stops that child instead of displacing the
// newer one, and a waiting playback follows only the child it put there.
//
// Threads: any; `child` and `owner` only with `lock` held, which serves
// waiters in arrival order. Every function below expects `lock` held.

#include <cstdint>
#include <optional>

#include "infra/child_handle.hpp"
#include "infra/fifo_shared_mutex.hpp"

namespace tolvane::audio {

struct AudioPlaybackState {
    FifoSharedMutex lock;
    std::optional<ChildHandle> child;
    // The number of the claim that holds the slot.
    std::uint64_t owner = 0;
};

struct SlotClaim {
    std::uint64_t owner = 0;
    // What the slot held, for the claiming command to end its own way.
    std::optional<ChildHandle> previous;
};

// For a start: empties the slot and makes the caller its owner.
SlotClaim claim_slot(AudioPlaybackState& state);

// For a stop: empties the slot and ends every claim, so that a start still
// spawning finds itself stopped.
std::optional<ChildHandle> release_slot(AudioPlaybackState& state);

// Puts `child` into the slot when `owner` still holds the claim and answers
// true; otherwise a newer start or a stop came first, `child` is killed and
// reaped, and the answer is false.
bool fill_slot(AudioPlaybackState& state, std::uint64_t owner, ChildHandle child);

// The slot holds the child that the claim `owner` put there.
bool holds_child_of(const AudioPlaybackState& state, std::uint64_t owner);

// Ends a child taken out of the slot:
// SIGKILL, then its exit is reaped; every error is ignored.
void kill_and_reap(std::optional<ChildHandle> child);

}  // namespace tolvane::audio
