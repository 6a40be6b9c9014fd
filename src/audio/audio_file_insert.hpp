#pragma once
// Filing generated speech as one of a project's audio files: the WAV bytes go
// unchanged into <project>/.studio/audio/<new id>.wav and one row into
// audio_files, naming the file by its full path. The row's duration stays
// empty.
//
// Errors: the project database opener's error unchanged, before anything is
// written; IoError when the audio folder cannot be created or the file cannot
// be written; DatabaseError with SQLite's message when the row cannot be
// inserted (a speaker id that no speaker has, for one), after which the file
// is removed again.
// Threads: any; blocking file work, its own connection.

#include <optional>
#include <string>
#include <string_view>

#include "audio/records.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

struct NewAudioFile {
    std::string project_id;
    std::string speaker_id;
    std::string prompt_text;
    std::string speaker_name;
    std::optional<std::string> voice;
    std::optional<double> exaggeration;
    std::optional<double> cfg_weight;
    std::optional<std::string> mix_voice;
    std::optional<double> mix_ratio;
    std::optional<double> speed;
};

// `clock` dates the row (created_at, UTC RFC 3339).
Result<AudioFile> insert_audio_file(const NewAudioFile& file, std::string_view wav_bytes,
                                    const Clock& clock = system_clock());

}  // namespace tolvane::audio
