#include "mcp_socket/narration_file.hpp"

#include <array>

#include "documents/sidecar_paragraphs.hpp"
#include "infra/ascii.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "project/project_settings.hpp"

namespace tolvane::mcp_socket {
namespace {

struct FailureCause {
    std::array<std::string_view, 4> phrases;
    std::string_view error_code;
    std::string_view message;
};

constexpr std::array FAILURE_CAUSES = {
    FailureCause{
        {"engine not loaded", "no valid tts route", "failed to load codec engine", "models dir"},
        "engine_unavailable",
        "Tolvane Studio's text-to-speech engine is not loaded, so nothing could be "
        "narrated. Ask the user to open Studio and finish the model download in Settings "
        "> Models, then narrate again."},
    FailureCause{{"no voice configured", "reference audio", "require mlx"},
                 "invalid_input",
                 "That speaker has no usable voice configured in Tolvane Studio, so nothing could "
                 "be narrated. Pick another speaker from get_narration, or ask the user to finish "
                 "setting this one up in Studio's Audio editor."},
    FailureCause{{"speaker not found"},
                 "speaker_not_found",
                 "The speaker was removed from the project while the narration run was in "
                 "flight. Call get_narration for the speakers that remain, then narrate again."},
};

}  // namespace

std::expected<ResolvedPath, BridgeError> resolve_narration_file(std::string_view project_id,
                                                                std::string_view file_path) {
    ResolvedPath path = TRY(resolve_bridge_file(project_id, file_path));
    if (!project::tiptap::is_markdown_path(path.relative)) {
        return std::unexpected(BridgeError::bad_request(
            "invalid_input",
            "Narration needs a markdown file. Tolvane Studio only tracks paragraphs — and the "
            "audio attached to them — for files ending in \".md\"."));
    }
    return path;
}

std::expected<bool, BridgeError> project_tts_enabled(std::string_view project_id) {
    auto settings = project::load_project_settings(project_id);
    if (!settings) return std::unexpected(bridge_error_from_app_error(settings.error()));
    return *settings && (*settings)->enable_tts;
}

BridgeError narration_in_progress_error(std::string_view file_path,
                                        std::chrono::nanoseconds running_for) {
    return BridgeError::conflict("narration_in_progress",
                                 "A narration run is already in progress for this file. Poll "
                                 "get_narration until running is false, then try again.")
        .with_data({{"file_path", std::string(file_path)},
                    {"running_for_secs",
                     static_cast<std::uint64_t>(
                         std::chrono::duration_cast<std::chrono::seconds>(running_for).count())}});
}

ClassifiedFailure classify_paragraph_error(std::string_view error_text) {
    const std::string lowered = ascii_lower(error_text);
    for (const FailureCause& cause : FAILURE_CAUSES) {
        for (std::string_view phrase : cause.phrases) {
            if (!phrase.empty() && lowered.find(phrase) != std::string::npos) {
                return {std::string(cause.error_code), std::string(cause.message)};
            }
        }
    }
    return {"studio_error", std::string(GENERIC_FAILURE_MESSAGE)};
}

}  // namespace tolvane::mcp_socket
