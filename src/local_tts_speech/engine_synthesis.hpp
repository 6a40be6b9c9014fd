#pragma once
// The speech commands' syntheses on the engine slot of TtsState: each takes
// the slot's lock for its whole run, so syntheses never overlap and a long
// text keeps the engine for all its chunks.
//
// Errors: "TTS engine not loaded" when the slot is empty; the engine's text.
// Threads: the returned functions block; call them on the blocking pool.

#include <memory>

#include "local_tts_speech/speak_message.hpp"
#include "local_tts_speech/voiced_wav.hpp"

namespace tolvane::local_tts {
struct EngineSlot;
}

namespace tolvane::local_tts::speech {

// A whole text with the request's mix, through synthesize_long_text.
LongTextSynthesis long_text_synthesis(std::shared_ptr<EngineSlot> slot);

// One chunk of a message, with mix ratio 0 and no mix voice.
ChunkSynthesis chunk_synthesis(std::shared_ptr<EngineSlot> slot);

}  // namespace tolvane::local_tts::speech
