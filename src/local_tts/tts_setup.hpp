#pragma once
// The zarozav engine's part of the application's set-up and shutdown:
// `TtsState` announcing on "zarozav:status", the host its start-up and
// commands read (the shell names no resource folder: the build's
// development folder serves), its release at shutdown and its start-up task.
//
// Threads: the set-up hook's, once each. Errors: none.

#include <memory>

#include "infra/engine_release.hpp"
#include "infra/event_sender.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"

namespace tolvane::local_tts {

struct TtsState;

std::shared_ptr<TtsState> manage_tts_state(ManagedState& state, EventSender send);

// Manages the `ZarozavHost`; the load runs on the blocking pool.
void manage_zarozav_host(ManagedState& state, Runtime& runtime);

// The engine has no abort flag of its own: a synthesis in flight ends first.
EngineRelease tts_shutdown_release(const TtsState& tts);

// Prints "[local_tts] init started", then loads the engine at once when its
// files are there, on a thread of its own (it waits for the load). Reads the
// managed `TtsState` and `ZarozavHost`.
void start_zarozav(ManagedState& state, Runtime& runtime);

}  // namespace tolvane::local_tts
