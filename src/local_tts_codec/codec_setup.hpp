#pragma once
// The codec engine's part of the application's set-up and shutdown:
// `CodecTtsState` announcing on "codec:status", its release at shutdown,
// its unload action for the memory manager, and its services with the
// start-up check (which only looks for the files; the first generation or
// the prewarm loads the engine).
//
// Threads: the set-up hook's, once each. Errors: none.

#include <memory>

#include "infra/engine_release.hpp"
#include "infra/event_sender.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"

namespace tolvane::memory {
class MemoryManager;
}

namespace tolvane::local_tts_codec {

struct CodecTtsState;

std::shared_ptr<CodecTtsState> manage_codec_state(ManagedState& state, EventSender send);

// The engine has no abort flag: a generation in flight ends first.
EngineRelease codec_shutdown_release(const CodecTtsState& codec);

void register_codec_unload(memory::MemoryManager& manager, const CodecTtsState& codec);

// Manages the `CodecServices` on the runtime's pools, then starts the
// start-up check of the managed `CodecTtsState`.
void start_codec(ManagedState& state, Runtime& runtime,
                 std::shared_ptr<memory::MemoryManager> memory);

}  // namespace tolvane::local_tts_codec
