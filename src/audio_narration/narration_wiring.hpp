#pragma once
// The application's narration state: the zarozav engine's state, the codec
// engine's state and services, the memory manager's heavy slot, the effects
// through the ffmpeg sidecar and the impulse responses of the source tree (the
// shell names no resource folder), the voices folder and the real clock.
//
// Threads: built once by the set-up hook.

#include <memory>

#include "audio_narration/narration_state.hpp"
#include "infra/executor.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"

namespace tolvane::memory {
class MemoryManager;
}

namespace tolvane::local_tts {
struct TtsState;
}

namespace tolvane::local_tts_codec {
struct CodecTtsState;
struct CodecServices;
}  // namespace tolvane::local_tts_codec

namespace tolvane::audio {

struct NarrationWiring {
    std::shared_ptr<local_tts::TtsState> zarozav_state;
    std::shared_ptr<memory::MemoryManager> memory;
    std::shared_ptr<local_tts_codec::CodecTtsState> codec_state;
    std::shared_ptr<const local_tts_codec::CodecServices> codec_services;
    Executor* waiting = nullptr;  // for the codec prewarm, which waits for the load
    Executor* blocking = nullptr;
};

std::shared_ptr<NarrationState> application_narration_state(const NarrationWiring& wiring);

// The set-up's step: the narration state of the managed `TtsState`,
// `MemoryManager`, `CodecTtsState` and `CodecServices` on the runtime's
// pools, managed and handed back.
std::shared_ptr<NarrationState> manage_application_narration(ManagedState& state, Runtime& runtime);

}  // namespace tolvane::audio
