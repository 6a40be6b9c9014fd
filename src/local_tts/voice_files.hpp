#pragma once
// The voices on disk: the stems of the ".bin" files (exactly that extension,
// stems that are valid UTF-8) in ckpt/zarozav/voices of the application
// directory, sorted by bytes, whatever their sizes. The loaded engine is not
// consulted.
//
// Errors: none; a folder that cannot be listed gives an empty list, an entry
// that cannot be read is skipped. Threads: any; it only lists a folder.

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::local_tts {

std::vector<std::string> list_voice_files(const std::filesystem::path& app_dir);

}  // namespace tolvane::local_tts
