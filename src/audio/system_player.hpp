#pragma once
// A WAV file played by the first system player present (pw-play, aplay,
// paplay in the programs folder), given "--" and the path. It returns once a
// player has started: the caller owns the handle, learns of the end by
// try_wait or wait, and stops the playback by killing it.
//
// Errors: "No audio player found (tried {the three paths, joined with ", "})",
// unavailable with the record {"what": "audio_player"}.
// Threads: any.

#include <string_view>

#include "audio/system_programs.hpp"
#include "infra/child_handle.hpp"
#include "infra/rejection.hpp"

namespace tolvane::audio {

KindedResult<ChildHandle> play_with_system_player(const SystemAudio& audio,
                                                  std::string_view file_path);

}  // namespace tolvane::audio
