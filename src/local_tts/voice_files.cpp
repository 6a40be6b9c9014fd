/*
 * Walks the voices folder once and gathers the usable stems, ordering them at the end since a
 * directory is listed in no set order.
 */
#include "local_tts/voice_files.hpp"

#include <algorithm>
#include <system_error>

#include "infra/utf8.hpp"
#include "local_tts/model_files.hpp"

namespace tolvane::local_tts {

namespace fs = std::filesystem;

std::vector<std::string> list_voice_files(const fs::path& app_dir) {
    std::vector<std::string> names;
    std::error_code error;
    // A failed increment also ends the loop, and the names gathered so far are returned.
    for (fs::directory_iterator it(voices_dir(zarozav_model_dir(app_dir)), error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".bin") continue;
        std::string stem = path.stem().string();
        if (utf8::is_valid(stem)) names.push_back(std::move(stem));
    }
    std::ranges::sort(names);
    return names;
}

}  // namespace tolvane::local_tts
