#pragma once
// What the narration routes share: the check of the file they narrate, the
// project's speech switch, the in-progress refusal and the classification of
// a paragraph's failure into what the agent is told.
//
// Threads: any bridge worker or narration run; reads only.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "audio_narration/narration_failure.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/bridge_path.hpp"

namespace tolvane::mcp_socket {

// The path refusals of resolve_bridge_path; 404 file_not_found {"file_path"}
// when nothing is there; 400 invalid_input for a folder and for a path not
// ending in ".md" (byte comparison).
std::expected<ResolvedPath, BridgeError> resolve_narration_file(std::string_view project_id,
                                                                std::string_view file_path);

// False without a settings row; a load failure through bridge_error_from_app_error.
std::expected<bool, BridgeError> project_tts_enabled(std::string_view project_id);

// 409 narration_in_progress {"file_path", "running_for_secs"} (whole seconds).
BridgeError narration_in_progress_error(std::string_view file_path,
                                        std::chrono::nanoseconds running_for);

struct ClassifiedFailure {
    std::string error_code;
    std::string message;
};

// The failed paragraph's cause as the agent is told it: engine_unavailable,
// invalid_input (no usable voice), speaker_not_found, else studio_error; each
// with its fixed sentence.
ClassifiedFailure classify_paragraph_error(audio::NarrationCause cause);

}  // namespace tolvane::mcp_socket
