#pragma once
// Which paragraphs of a file a narration run narrates, and with which text.
//
// Never fails; any thread; pure.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "audio/records.hpp"
#include "documents/sidecar_paragraphs.hpp"

namespace tolvane::mcp_socket {

// One paragraph handed to a run. The hash is of the paragraph's own text,
// also when an override text is what gets spoken.
struct NarrationWorkItem {
    std::string paragraph_id;
    std::string text;
    std::string text_hash;
};

struct NarrationQueue {
    std::vector<std::string> paragraph_ids;
    std::uint64_t total = 0;
    std::uint64_t skipped_rendered = 0;
    std::uint64_t skipped_in_progress = 0;
};

// Whether paragraphs already rendered or being rendered are narrated again.
enum class Renarrate { No, Yes };

// Rows whose status is exactly "rendering".
std::unordered_set<std::string> rendering_paragraph_ids(
    std::span<const audio::ParagraphAudio> rows);

// Over the rows in order: those outside `requested` (when given) are out of
// scope; unless renarrated, an in-progress row is skipped before a
// "rendered" one; every other row in scope is queued.
NarrationQueue pick_narration_queue(std::span<const audio::ParagraphAudio> rows,
                                    const std::unordered_set<std::string>& in_progress,
                                    const std::optional<std::vector<std::string>>& requested,
                                    Renarrate renarrate);

// In document order, one item per queued paragraph; a row's override text
// replaces the paragraph's text.
std::vector<NarrationWorkItem> build_narration_jobs(
    std::span<const project::tiptap::SidecarParagraph> paragraphs,
    std::span<const audio::ParagraphAudio> rows, std::span<const std::string> queue);

}  // namespace tolvane::mcp_socket
