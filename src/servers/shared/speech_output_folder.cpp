/*
 * Derives the speech folder's path and tests file names by prefix, suffix and length.
 */
#include "servers/shared/speech_output_folder.hpp"

#include "infra/paths.hpp"

namespace tolvane::servers {

std::optional<std::filesystem::path> speech_output_folder() {
    auto cache = paths::app_cache_dir();
    if (!cache) return std::nullopt;
    return *cache / SPEECH_OUTPUT_FOLDER_NAME;
}

bool is_speech_file_name(std::string_view name) {
    // The strict length test asks for at least one character in between: "sess_.wav" has 9 and
    // fails, "sess_a.wav" has 10 and passes.
    return name.size() > SPEECH_FILE_PREFIX.size() + SPEECH_FILE_SUFFIX.size() &&
           name.starts_with(SPEECH_FILE_PREFIX) && name.ends_with(SPEECH_FILE_SUFFIX);
}

}  // namespace tolvane::servers
