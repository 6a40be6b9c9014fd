#pragma once
// Where the application writes the audio of a one-off synthesis for an agent
// (the folder "tts_mcp" in its cache folder), and how those files are named.
// The application writes and sweeps there; the sidecar moves only such files
// out of a folder of that name, so both take the names from here.

#include <string_view>

namespace tolvane::mcp_wire {

inline constexpr std::string_view SPEECH_OUTPUT_FOLDER_NAME = "tts_mcp";
inline constexpr std::string_view SPEECH_FILE_PREFIX = "sess_";
inline constexpr std::string_view SPEECH_FILE_SUFFIX = ".wav";

// "sess_" + the session id + ".wav".
bool is_speech_file_name(std::string_view name);

}  // namespace tolvane::mcp_wire
