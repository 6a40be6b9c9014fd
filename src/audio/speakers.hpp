#pragma once
// A project's speakers: the upsert of one profile, the list in byte order of
// their names, and the removal of one with its audio files.
//
// Errors: the project database opener's error unchanged (NotFound for a
// project without a database); DatabaseError with SQLite's message for a
// failing statement, a row that cannot be read back or a stored value of the
// wrong type. A reference recording that cannot be imported never fails a
// save: it is logged (WARN, target "speaker") and the path handed in is kept.
// Threads: any; each call opens its own connection and holds no lock.

#include <string_view>
#include <vector>

#include "audio/input_records.hpp"
#include "audio/records.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

// Inserts the speaker (a new id when none is given) or overwrites every
// column of the existing row in place, absent values with NULL, keeping its
// created_at; `clock` dates the save. A refAudioPath holding "/" or "\" is a
// new recording, imported into the voices folder and stored by its new name;
// when the import refuses it, nothing is saved and the error is InvalidInput
// with the import's text: validate_ref_audio's sentence for a recording it
// refuses, "failed to copy ref audio: ..." for a file that could not be read
// or copied.
Result<Speaker> save_speaker(const SaveSpeakerInput& input, const Clock& clock = system_clock());

Result<std::vector<Speaker>> list_speakers(std::string_view project_id);

// Removes the files of the speaker's audio files (a missing one is skipped),
// then the row, whose audio_files rows go with it. An unknown id succeeds.
Result<void> delete_speaker(std::string_view project_id, std::string_view speaker_id);

}  // namespace tolvane::audio
