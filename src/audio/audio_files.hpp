#pragma once
// A project's generated audio files (one audio_files row and one WAV file
// each; insert_audio_file files new ones): the lists, newest first, the
// removal of one, and a file's bytes as a data URL for playback.
//
// Errors: the project database opener's error unchanged; DatabaseError with
// SQLite's message for a failing statement or a stored value of the wrong
// type. read_audio_file: "Failed to read audio file: {os text}".
// Threads: any; each call opens its own connection; blocking file work.

#include <string>
#include <string_view>
#include <vector>

#include "audio/records.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

// Each filePath is the stored name's last component inside the project's
// current audio folder, whatever folder the stored full path named.
Result<std::vector<AudioFile>> list_audio_files(std::string_view project_id,
                                                std::string_view speaker_id);
Result<std::vector<AudioFile>> list_all_audio_files(std::string_view project_id);

// Removes the row's file (a missing one is skipped) and the row; an unknown
// id succeeds and changes nothing.
Result<void> delete_audio_file(std::string_view project_id, std::string_view audio_file_id);

// "data:audio/wav;base64," and the file's bytes, whatever they hold.
TextResult<std::string> read_audio_file(std::string_view file_path);

}  // namespace tolvane::audio
