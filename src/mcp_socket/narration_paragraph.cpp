/*
 * Turns one stored audio row into its wire record by moving the fields over, then lowers a
 * rendered status to stale when the paragraph's current hash differs from the stored one.
 */
#include "mcp_socket/narration_paragraph.hpp"

#include <utility>

#include "infra/paths.hpp"

namespace tolvane::mcp_socket {

wire::NarrationParagraph to_narration_paragraph(audio::ParagraphAudio row,
                                                const ParagraphHashMap& current_hashes) {
    wire::NarrationParagraph paragraph{
        .paragraph_id = std::move(row.paragraph_id),
        .status = std::move(row.status),
        .text_hash = std::move(row.text_hash),
        .audio_path =
            row.audio_file_path
                ? std::optional(
                      paths::project_audio_file_path(row.project_id, *row.audio_file_path).string())
                : std::nullopt,
        .duration_secs = row.duration_secs,
        .error_message = std::move(row.error_message),
        .sort_order = row.sort_order,
        .speaker_id = std::move(row.speaker_id),
        .pause_after_secs = row.pause_after_secs,
    };
    if (paragraph.status == "rendered") {
        // Reads through paragraph because row's strings were moved out above. With stored hash a1,
        // a current b2 gives stale, while an id missing from the map stays rendered.
        const auto current = current_hashes.find(paragraph.paragraph_id);
        if (current != current_hashes.end() && current->second != paragraph.text_hash) {
            paragraph.status = "stale";
        }
    }
    return paragraph;
}

}  // namespace tolvane::mcp_socket
