#pragma once
// Where the codec command may read a reference recording and write its
// result. A path from the interface is followed through its links and must
// then lie in one of these folders, so no argument can make the command read
// or overwrite anything else:
// - reference recordings: the shared voices folder, or a project's audio
//   folder (projects/{id}/.studio/audio);
// - results: a project's audio folder, or the audio preview folder.
//
// Errors (texts): "reference audio must be in the voices folder or a
// project's audio folder: '{}'"; "output path must be in a project's audio
// folder or the audio preview folder: '{}'" (the path as given).
// Threads: any; reads the file system to follow links.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::local_tts_codec {

struct AudioPlaces {
    std::filesystem::path voices_dir;
    std::filesystem::path projects_dir;
    std::filesystem::path preview_dir;
};

// The data directory's folders.
AudioPlaces data_audio_places();

TextResult<std::filesystem::path> resolve_reference_path(const AudioPlaces& places,
                                                         std::string_view path);
TextResult<std::filesystem::path> resolve_output_path(const AudioPlaces& places,
                                                      std::string_view path);

}  // namespace tolvane::local_tts_codec
