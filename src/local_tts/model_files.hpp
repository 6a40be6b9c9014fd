#pragma once
// Where the zarozav engine's files live and which they are: the folder
// ckpt/zarozav of the application directory holds the model
// "zarozav-v1.0-q8.onnx" and, in "voices", one "{voice}.bin" per built-in
// voice; "demos" caches the voices' demo recordings. The cloud's model store
// keeps them under the model id "zarozav" with the same relative names.
//
// Errors: none; a failed existence check reads as a missing file.
// Threads: any but a thread of `blocking`, on which the checks run.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "infra/executor.hpp"
#include "local_tts/zarozav_engine.hpp"

namespace tolvane::local_tts {

inline constexpr std::string_view ZAROZAV_MODEL_ID = "zarozav";
// The model file and the voices folder are named beside the engine (ZAROZAV_MODEL_FILE,
// ZAROZAV_VOICES_DIR).

// The built-in voices; the start-up check and the download work through them in this order.
inline constexpr std::array<std::string_view, 28> ZAROZAV_VOICES = {
    "af_alloy",  "af_aoede",    "af_bella",   "af_heart",  "af_jessica", "af_kore",   "af_nicole",
    "af_nova",   "af_river",    "af_sarah",   "af_sky",    "am_adam",    "am_echo",   "am_eric",
    "am_fenrir", "am_liam",     "am_michael", "am_onyx",   "am_puck",    "am_santa",  "bf_alice",
    "bf_emma",   "bf_isabella", "bf_lily",    "bm_daniel", "bm_fable",   "bm_george", "bm_lewis",
};

bool is_zarozav_voice(std::string_view name);

std::filesystem::path zarozav_model_dir(const std::filesystem::path& app_dir);
std::filesystem::path voices_dir(const std::filesystem::path& model_dir);
std::filesystem::path voice_file(const std::filesystem::path& model_dir, std::string_view voice);
std::filesystem::path demos_dir(const std::filesystem::path& model_dir);
std::filesystem::path demo_file(const std::filesystem::path& model_dir, std::string_view voice);

// The store's names of a voice file and of a voice's demo, relative to the model.
std::string remote_voice_file(std::string_view voice);
std::string remote_demo_file(std::string_view voice);

// Whether something exists at `path`, tested on `blocking`; an error reads as absent.
bool file_present(Executor& blocking, const std::filesystem::path& path);

// The model file and then every voice file, in order, up to the first that is
// absent: true when all 29 are there. Sizes and contents are not looked at.
bool all_files_present(Executor& blocking, const std::filesystem::path& model_dir);

}  // namespace tolvane::local_tts
