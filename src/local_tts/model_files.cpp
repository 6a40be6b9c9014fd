/*
 * Names the engine's files on disk and in the store, and tests which are present. The voice and
 * demo names are joined in unchecked, so a name from outside has to pass is_zarozav_voice first.
 */
#include "local_tts/model_files.hpp"

#include <algorithm>

#include "model_download/blocking_files.hpp"
#include "model_download/destination.hpp"

namespace tolvane::local_tts {

namespace fs = std::filesystem;

bool is_zarozav_voice(std::string_view name) {
    // The match is exact, letter case included: "af_sky" is found, "AF_SKY" and an empty name are
    // not.
    return std::ranges::find(ZAROZAV_VOICES, name) != ZAROZAV_VOICES.end();
}

fs::path zarozav_model_dir(const fs::path& app_dir) {
    return model_download::ckpt_dir(app_dir) / ZAROZAV_MODEL_ID;
}

fs::path voices_dir(const fs::path& model_dir) {
    return model_dir / ZAROZAV_VOICES_DIR;
}

fs::path voice_file(const fs::path& model_dir, std::string_view voice) {
    return voices_dir(model_dir) / (std::string(voice) + ".bin");
}

fs::path demos_dir(const fs::path& model_dir) {
    return model_dir / "demos";
}

fs::path demo_file(const fs::path& model_dir, std::string_view voice) {
    return demos_dir(model_dir) / (std::string(voice) + "_demo.wav");
}

// Built as text with "/" and not as a path, because this is a store name: "af_sky" gives
// "voices/af_sky.bin".
std::string remote_voice_file(std::string_view voice) {
    return "voices/" + std::string(voice) + ".bin";
}

std::string remote_demo_file(std::string_view voice) {
    return "demos/" + std::string(voice) + "_demo.wav";
}

bool file_present(Executor& blocking, const fs::path& path) {
    const TextResult<bool> exists = model_download::model_file_exists(blocking, path);
    // The first test guards the second: a failed check holds no bool to read.
    return exists && *exists;
}

bool all_files_present(Executor& blocking, const fs::path& model_dir) {
    if (!file_present(blocking, model_dir / ZAROZAV_MODEL_FILE)) return false;
    return std::ranges::all_of(ZAROZAV_VOICES, [&](std::string_view voice) {
        return file_present(blocking, voice_file(model_dir, voice));
    });
}

}  // namespace tolvane::local_tts
