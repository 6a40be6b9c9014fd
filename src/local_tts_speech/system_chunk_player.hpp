#pragma once
// A spoken message's chunks played by the system player (pw-play, aplay or
// paplay, the first present). A player that exits with an error status has
// exited all the same: the message goes on with its next chunk.
//
// Errors: the player start's ("No audio player found (tried ...)", the kind
// unavailable with what is missing);
// has_exited answers the wait's IoError message.
// Threads: as StartChunkPlayer.

#include "audio/system_programs.hpp"
#include "local_tts_speech/chunk_player.hpp"

namespace tolvane::local_tts::speech {

StartChunkPlayer system_chunk_player(const audio::SystemAudio& audio);

}  // namespace tolvane::local_tts::speech
