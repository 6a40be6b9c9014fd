/*
 * Carries paragraph identity from a previous sidecar into a new conversion. Reading builds one
 * index of ids by trimmed text and another of the part texts of hard-broken paragraphs. Rejoining
 * consults the second index to merge blocks, while the id assigner consumes the first, so each
 * stored id is offered at most once.
 */
#include "documents/paragraph_carry.hpp"

#include <algorithm>

#include "documents/sidecar_outline.hpp"
#include "documents/tiptap_text.hpp"

namespace tolvane::project::tiptap {

namespace {

// The merge pass never looks further ahead than this many paragraphs.
constexpr std::size_t MAX_SPLIT_RUN = 64;

}  // namespace

PreviousParagraphs read_previous_paragraphs(std::optional<std::string_view> previous_sidecar) {
    PreviousParagraphs previous;
    if (!previous_sidecar) return previous;
    auto outline = read_sidecar_outline(*previous_sidecar);
    if (!outline) return previous;
    for (OutlineParagraph& paragraph : *outline) {
        const std::string_view trimmed = trim_text(paragraph.text);
        if (trimmed.empty()) continue;
        // The key is copied, but the node stays a view into the sidecar's text, which must outlive
        // the result.
        previous.by_text[std::string(trimmed)].push_back({std::move(paragraph.id), paragraph.node});
        if (auto& segments = paragraph.segments) {
            // The first part and the count have to be read before the move below takes the
            // segments away.
            previous.split_run_starts.insert(segments->front());
            previous.longest_split_run = std::max(previous.longest_split_run, segments->size());
            previous.split_runs.insert(std::move(*segments));
        }
    }
    return previous;
}

std::vector<Block> rejoin_split_paragraphs(std::vector<Block> blocks,
                                           const PreviousParagraphs& previous) {
    if (previous.split_runs.empty()) return blocks;
    // With a longest previous run of 3, at most 3 texts are gathered per start, which bounds the
    // set lookups.
    const std::size_t look_ahead = std::min(MAX_SPLIT_RUN, previous.longest_split_run);
    auto paragraph_at = [&](std::size_t index) { return std::get_if<Paragraph>(&blocks[index]); };
    std::vector<Block> joined;
    joined.reserve(blocks.size());
    std::size_t i = 0;
    while (i < blocks.size()) {
        const Paragraph* first = paragraph_at(i);
        if (!first) {
            joined.push_back(std::move(blocks[i++]));
            continue;
        }
        std::size_t run_end = 0;  // just past the longest matching run; 0: none
        std::vector<std::string> texts{plain_text(first->content)};
        if (previous.split_run_starts.contains(texts.front())) {
            // Keeps going after a match so that the longest run wins: with previous runs A,B and
            // A,B,C, the blocks A,B,C set run_end to i + 2, then i + 3, and all three merge.
            for (std::size_t next = i + 1;
                 next < blocks.size() && texts.size() < look_ahead && paragraph_at(next); ++next) {
                texts.push_back(plain_text(paragraph_at(next)->content));
                if (previous.split_runs.contains(texts)) run_end = next + 1;
            }
        }
        if (run_end == 0) {
            joined.push_back(std::move(blocks[i++]));
            continue;
        }
        Paragraph merged;
        for (std::size_t part = i; part < run_end; ++part) {
            if (part > i) merged.content.push_back({{}, {}, true});
            for (InlineNode& node : paragraph_at(part)->content)
                merged.content.push_back(std::move(node));
        }
        joined.emplace_back(std::move(merged));
        i = run_end;
    }
    return joined;
}

TopLevelId ParagraphIdAssigner::top_level(std::string_view plain_text) {
    const std::string_view trimmed = trim_text(plain_text);
    if (!trimmed.empty() && !m_previous.by_text.empty()) {
        const auto queue = m_previous.by_text.find(std::string(trimmed));
        // An empty or already used id is dropped and the next one tried. Two previous paragraphs
        // with the same text serve its first two occurrences; a third finds the queue empty and
        // gets a fresh id.
        while (queue != m_previous.by_text.end() && !queue->second.empty()) {
            PreviousParagraph candidate = std::move(queue->second.front());
            queue->second.pop_front();
            if (!candidate.id.empty() && m_used.insert(candidate.id).second)
                return {std::move(candidate.id), candidate.node};
        }
    }
    return {fresh(), {}};
}

}  // namespace tolvane::project::tiptap
