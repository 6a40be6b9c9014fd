#pragma once
// The zarozav engine's start-up task, `local_tts_init`: announces
// "checking", looks for the model file and the 28 voice files, and then
// either announces "idle" ("[local_tts] models not cached, waiting for user
// download") or loads the engine in the background ("loading", then "ready"
// or "error", see engine_loading.hpp). It runs once per start; nothing waits
// for it and nothing is retried.
//
// A download or a deletion that takes over the status while the files are
// looked for wins: the task then ends without touching the status again.
//
// Errors: none reported; every failure ends as the `Error` status.
// Threads: a task on the runtime's waiting lane; the checks and the load run on the
// host's blocking executor.

#include "local_tts/engine_loading.hpp"
#include "local_tts/tts_state.hpp"

namespace tolvane::local_tts {

void local_tts_init(TtsState& state, const ZarozavHost& host);

}  // namespace tolvane::local_tts
