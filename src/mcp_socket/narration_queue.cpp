/*
 * Decides what a narration run speaks, in two steps: a file's rows are first filtered into a queue
 * of paragraph ids with counts, then those ids are joined with the document's paragraphs and the
 * rows' override texts to form the work items. The functions share no state, so the caller carries
 * the queue from one step to the next.
 */
#include "mcp_socket/narration_queue.hpp"

#include <algorithm>
#include <unordered_map>

#include "documents/paragraph_hash.hpp"

namespace tolvane::mcp_socket {

std::unordered_set<std::string> rendering_paragraph_ids(
    std::span<const audio::ParagraphAudio> rows) {
    std::unordered_set<std::string> ids;
    for (const audio::ParagraphAudio& row : rows) {
        if (row.status == "rendering") ids.insert(row.paragraph_id);
    }
    return ids;
}

NarrationQueue pick_narration_queue(std::span<const audio::ParagraphAudio> rows,
                                    const std::unordered_set<std::string>& in_progress,
                                    const std::optional<std::vector<std::string>>& requested,
                                    Renarrate renarrate) {
    const bool force = renarrate == Renarrate::Yes;
    NarrationQueue queue;
    for (const audio::ParagraphAudio& row : rows) {
        // Without a request list the whole file is in scope; a list that is present but empty
        // excludes every row and leaves total at 0.
        if (requested && std::ranges::find(*requested, row.paragraph_id) == requested->end()) {
            continue;
        }
        // Each row counted here lands in exactly one branch below, so total equals the queued ids
        // plus both skip counts: 5 rows, 1 in progress and 2 rendered, queue 2.
        ++queue.total;
        if (!force && in_progress.contains(row.paragraph_id)) {
            ++queue.skipped_in_progress;
        } else if (!force && row.status == "rendered") {
            ++queue.skipped_rendered;
        } else {
            queue.paragraph_ids.push_back(row.paragraph_id);
        }
    }
    return queue;
}

std::vector<NarrationWorkItem> build_narration_jobs(
    std::span<const project::tiptap::SidecarParagraph> paragraphs,
    std::span<const audio::ParagraphAudio> rows, std::span<const std::string> queue) {
    std::unordered_map<std::string, std::string> overrides;
    for (const audio::ParagraphAudio& row : rows) {
        if (row.override_text) overrides.emplace(row.paragraph_id, *row.override_text);
    }
    const std::unordered_set<std::string> queued(queue.begin(), queue.end());
    std::vector<NarrationWorkItem> items;
    for (const auto& paragraph : paragraphs) {
        // A queued id that the document no longer has yields no item, so the result can be shorter
        // than the queue.
        if (!queued.contains(paragraph.id)) continue;
        const auto override_text = overrides.find(paragraph.id);
        items.push_back({paragraph.id,
                         override_text != overrides.end() ? override_text->second : paragraph.text,
                         project::tiptap::paragraph_text_hash(paragraph.text)});
    }
    return items;
}

}  // namespace tolvane::mcp_socket
