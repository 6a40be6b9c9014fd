#pragma once
// Native playback: a WAV file played by a system player, the command
// returning when the playback has ended, so no audio passes through the
// webview. The player lives in the shared playback slot; play_audio_native
// claims the slot, kills the previous child, starts its player and, on the
// blocking pool, follows that player alone: it holds the slot's lock only
// briefly (to claim, to store its player, and at each poll of PLAYBACK_POLL
// on the injected clock). A speech, another playback or a stop that takes the
// slot ends the playback as stopped; a player started after a newer claim is
// killed at once. After a successful playback the preview folder is emptied
// unless the caller keeps it.
//
// Errors (exact texts): play_audio_native "Audio file not found: {path as
// passed}" (the slot untouched), "No audio player found (tried ...)" (the
// kind unavailable, with what is missing),
// "Failed to wait on audio player: {e}", "Audio player exited with status
// {status}", "Audio player did not finish within {n} seconds and was
// stopped" (the player killed once the playback limit has passed); a playback
// stopped by another command ends without error. stop_audio_native "Failed
// to kill audio player: {e}".
// Threads: any but the blocking pool's own (the commands that wait run on
// threads of their own).

#include <chrono>
#include <string_view>

#include "audio/playback_state.hpp"
#include "audio/system_programs.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

inline constexpr std::chrono::milliseconds PLAYBACK_POLL{50};

enum class PreviewCleanup { Clean, Skip };

KindedResult<void> play_audio_native(AudioPlaybackState& state, const SystemAudio& audio,
                                     std::string_view file_path, PreviewCleanup cleanup);
TextResult<void> stop_audio_native(AudioPlaybackState& state);

}  // namespace tolvane::audio
