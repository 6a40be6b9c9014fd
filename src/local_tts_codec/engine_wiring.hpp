#pragma once
// The engine and WAV calls of the running application: the real loader, the
// generation with its CPU fallback, the CUDA switches read from the
// environment, and the speech WAV reader and writer. The set-up hook hands
// them to CodecServices.
//
// Threads: every call blocks; none is made on the main thread.

#include "local_tts_codec/engine_calls.hpp"

namespace tolvane::local_tts_codec {

CodecEngineCalls application_engine_calls();

}  // namespace tolvane::local_tts_codec
