#pragma once
// Empties the temporary preview folder after a playback: every file in it is
// removed (subfolders and the folder itself stay). A missing folder does
// nothing; failures are ignored.
//
// Errors: none. Threads: any; blocking file-system work.

#include <filesystem>

namespace tolvane::audio {

void clean_audio_preview_dir(const std::filesystem::path& preview_dir);

}  // namespace tolvane::audio
