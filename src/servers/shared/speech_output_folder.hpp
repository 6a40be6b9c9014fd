#pragma once
// Where the application writes the audio of a one-off synthesis for an agent,
// and how those files are named. The application writes and sweeps there; the
// sidecar moves only such files out of it, so both take the place from here.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tolvane::servers {

inline constexpr std::string_view SPEECH_OUTPUT_FOLDER_NAME = "tts_mcp";
inline constexpr std::string_view SPEECH_FILE_PREFIX = "sess_";
inline constexpr std::string_view SPEECH_FILE_SUFFIX = ".wav";

// The folder "tts_mcp" in the application's cache folder; nullopt when there
// is no cache folder (no home directory). Pure: creates nothing. Any thread.
std::optional<std::filesystem::path> speech_output_folder();

// "sess_" + the session id + ".wav".
bool is_speech_file_name(std::string_view name);

}  // namespace tolvane::servers
