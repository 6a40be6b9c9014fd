#pragma once
// The codec engine's start-up: only a look for the model files, announced as
// checking then idle; the engine itself is loaded by the first generation or
// the prewarm.
//
// Plain lines: "[codec_tts] init started", then "[codec_tts] models ready"
// or "[codec_tts] models not cached, waiting for user download".
// Errors: none.
// Threads: init() from the set-up hook; the task runs on the async pool.

#include "infra/task.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"

namespace tolvane::local_tts_codec {

// Writes the first line and starts codec_init_task on `services.async`;
// nothing needs to wait for the task it answers.
Task<void> init(const CodecTtsState& state, const CodecServices& services);

void codec_init_task(CodecStatusCell& status, const CodecServices& services);

}  // namespace tolvane::local_tts_codec
