#pragma once
// A chat message read aloud sentence by sentence: the text is cut into
// chunks (chunk_text at 200 bytes, then merged up to 80), a generation task
// voices them in order into "msg_chunk_{i}.wav" files of the cache folder
// `tts_chat_message`, and the playback loop plays each as soon as it is
// handed over through a queue of one, so the first sentence plays while the
// next ones are voiced. Progress goes out as MessageStatus events: generating
// 0/N, then generating k/N and playing per chunk, then cancelled (the stop
// flag was raised) or done. The folder is emptied at the start and removed at
// the end; a played or skipped chunk's file is removed at once.
//
// The stop flag is cleared at the start and watched by both sides: the loop
// looks at it before each chunk and on every poll of the player (every
// MESSAGE_PLAYER_POLL on the clock), the generation task before each chunk
// and after each synthesis.
//
// Errors: "Local TTS engine not ready" (nothing else happens); "failed to get
// cache dir: {e}" and "failed to create message dir: {e}" (after generating
// 0/N); the player's error (with its kind) when none could be started and
// "Audio player error: {e}" when its state could not be read (both after the
// last event). A chunk that cannot be voiced ends the generation with a line
// on `errors` and no error: the chunks before it are still played.
// Threads: blocks the calling thread (a waiting command's own) until the
// message has ended; the generation task, which waits for each synthesis,
// runs on `waiting`, each synthesis on `blocking`.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/executor.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"
#include "local_tts/records.hpp"
#include "local_tts/samples.hpp"
#include "local_tts_speech/chunk_player.hpp"
#include "local_tts_speech/message_status.hpp"

namespace tolvane::local_tts::speech {

inline constexpr std::string_view MESSAGE_DIR_NAME = "tts_chat_message";
inline constexpr std::chrono::milliseconds MESSAGE_PLAYER_POLL{50};

// Voices one chunk with mix ratio 0 and no mix voice, holding the engine
// lock; "TTS engine not loaded" when no engine is installed, else the
// engine's error. Blocks.
using ChunkSynthesis = std::function<TextResult<TtsSamples>(std::string_view chunk,
                                                            std::string_view voice, float speed)>;

struct MessageServices {
    Executor& waiting;
    Executor& blocking;
    ChunkSynthesis synthesize;
    StartChunkPlayer start_player;
    std::function<void(const MessageStatus&)> send_status;
    const Clock& clock;
    std::ostream& errors;
};

struct SpokenMessage {
    std::string_view text;
    std::string_view voice;
    float speed = 1.0F;
};

// `status` is the engine's status as just read; `cache_dir` the
// application's cache folder or the reason there is none.
KindedResult<void> speak_message(std::atomic<bool>& stop_flag, const TtsStatus& status,
                                 const SpokenMessage& message,
                                 const TextResult<std::filesystem::path>& cache_dir,
                                 const MessageServices& services);

}  // namespace tolvane::local_tts::speech
