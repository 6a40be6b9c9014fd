#pragma once
// System speech: a text read aloud by the first speech program present
// (spd-say -w, espeak-ng, espeak), apart from the application's own speech
// engines. The speech process lives in the shared playback slot, so
// stop_speaking and is_speaking also act on a native playback.
//
// speak_text and stop_speaking run on the blocking pool. speak_text holds the
// slot's lock for its whole run: a previous process gets the speech
// dispatcher's cancel, then up to PREVIOUS_SPEECH_GRACE on the injected clock
// to exit, then SIGKILL. It returns once the new process has started.
// cancel_speech_dispatcher blocks its thread until "spd-say -S" ends, at most
// the cancel limit, past which it is killed and a warning logged.
//
// Errors: speak_text "No TTS engine found (tried spd-say, espeak-ng, espeak)",
// the slot then empty; stop_speaking and is_speaking never fail.
// Threads: any but the blocking pool's own (the commands that wait run on
// threads of their own).

#include <chrono>
#include <string_view>

#include "audio/playback_state.hpp"
#include "audio/system_programs.hpp"
#include "infra/child_handle.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

inline constexpr std::chrono::seconds PREVIOUS_SPEECH_GRACE{2};

TextResult<ChildHandle> spawn_tts_process(const SystemAudio& audio, std::string_view text);
// Never fails; does nothing when spd-say is absent.
void cancel_speech_dispatcher(const SystemAudio& audio);

TextResult<void> speak_text(AudioPlaybackState& state, const SystemAudio& audio,
                            std::string_view text);
void stop_speaking(AudioPlaybackState& state, const SystemAudio& audio);
bool is_speaking(AudioPlaybackState& state);

}  // namespace tolvane::audio
