/*
 * Holds the checks and answers that surround a narration run. The first two functions load what
 * they need and hand a failure on as a BridgeError, the third builds the refusal for a file that
 * is already being narrated, and the last turns an audio cause into the code and sentence that the
 * run job in narration_run.cpp records. No state is kept between calls.
 */
#include "mcp_socket/narration_file.hpp"

#include "documents/sidecar_paragraphs.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "project/project_settings.hpp"

namespace tolvane::mcp_socket {

std::expected<ResolvedPath, BridgeError> resolve_narration_file(std::string_view project_id,
                                                                std::string_view file_path) {
    ResolvedPath path = TRY(resolve_bridge_file(project_id, file_path));
    // Tested after resolving, on the relative path, so a path refusal or a missing file is
    // reported before a wrong ending.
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
    // An optional sits inside the expected: a load failure has returned above, and an absent
    // settings row gives false before the inner value is read.
    return *settings && (*settings)->enable_tts;
}

BridgeError narration_in_progress_error(std::string_view file_path,
                                        std::chrono::nanoseconds running_for) {
    // The cast truncates, so a run 1.9 seconds old reports running_for_secs 1 and one under a
    // second reports 0.
    return BridgeError::conflict("narration_in_progress",
                                 "A narration run is already in progress for this file. Poll "
                                 "get_narration until running is false, then try again.")
        .with_data({{"file_path", std::string(file_path)},
                    {"running_for_secs",
                     static_cast<std::uint64_t>(
                         std::chrono::duration_cast<std::chrono::seconds>(running_for).count())}});
}

ClassifiedFailure classify_paragraph_error(audio::NarrationCause cause) {
    switch (cause) {
        case audio::NarrationCause::EngineUnavailable:
            return {"engine_unavailable",
                    "Tolvane Studio's text-to-speech engine is not loaded, so nothing could be "
                    "narrated. Ask the user to open Studio and finish the model download in "
                    "Settings > Models, then narrate again."};
        case audio::NarrationCause::VoiceUnusable:
            return {"invalid_input",
                    "That speaker has no usable voice configured in Tolvane Studio, so nothing "
                    "could be narrated. Pick another speaker from get_narration, or ask the user "
                    "to finish setting this one up in Studio's Audio editor."};
        case audio::NarrationCause::SpeakerGone:
            return {"speaker_not_found",
                    "The speaker was removed from the project while the narration run was in "
                    "flight. Call get_narration for the speakers that remain, then narrate "
                    "again."};
        case audio::NarrationCause::Other:
            // Leaves the switch for the generic answer below, which a value outside the listed
            // causes would reach too.
            break;
    }
    return {"studio_error", std::string(GENERIC_FAILURE_MESSAGE)};
}

}  // namespace tolvane::mcp_socket
