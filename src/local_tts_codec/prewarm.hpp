#pragma once
// The codec prewarm: with the CUDA opt-in in force and the model files
// present, loads the engine ahead of the first generation, so the first
// narration does not pay for the cold load. The CPU engine is never
// prewarmed. Best effort: it never touches the status and reports only to
// the log (target "tts"). A busy engine slot is never waited for; the heavy
// slot is taken before the engine slot and held until the load ends.
//
// Threads: runs on the runtime's waiting lane (the paragraph listing starts it detached
// on every call); the load runs on the blocking pool.

#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"

namespace tolvane::local_tts_codec {

void codec_prewarm(CodecTtsState& state, const CodecServices& services);

}  // namespace tolvane::local_tts_codec
