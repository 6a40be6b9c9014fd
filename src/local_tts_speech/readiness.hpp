#pragma once
// The check every synthesis command makes before it voices anything: the
// engine's status must be ready. The caller reads the status (one read under
// its lock, released at once), so the lock is never held during synthesis.
//
// Errors: "Local TTS engine not ready" for every status but ready.
// Threads: any.

#include "infra/result.hpp"
#include "local_tts/records.hpp"

namespace tolvane::local_tts::speech {

TextResult<void> require_ready(const TtsStatus& status);

}  // namespace tolvane::local_tts::speech
