#pragma once
// Internal to markdown_to_tiptap: what a previous sidecar lends a new
// conversion (ids by paragraph text, hard-broken paragraphs), and the passes
// that use it.

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/paragraph_ids.hpp"
#include "documents/tiptap_model.hpp"

namespace tolvane::project::tiptap {

struct PreviousParagraph {
    std::string id;
    std::string_view node;  // its node's JSON text, in the previous sidecar's text
};

// The id a top-level paragraph is written with and, when that id is a previous
// paragraph's, that paragraph's node.
struct TopLevelId {
    std::string id;
    std::string_view previous_node;  // empty for a fresh id
};

// Views into the previous sidecar's text: valid while that text lives.
struct PreviousParagraphs {
    // Trimmed paragraph text -> its previous paragraphs, first in first out.
    std::unordered_map<std::string, std::deque<PreviousParagraph>> by_text;
    // The part texts of each previous paragraph that hard breaks split.
    std::set<std::vector<std::string>> split_runs;
    std::set<std::string> split_run_starts;
    std::size_t longest_split_run = 0;
};

// Empty when there is no previous sidecar or it does not parse.
PreviousParagraphs read_previous_paragraphs(std::optional<std::string_view> previous_sidecar);

// Joins runs of consecutive top-level paragraphs whose texts are a previous
// split run, with hard breaks between the parts.
std::vector<Block> rejoin_split_paragraphs(std::vector<Block> blocks,
                                           const PreviousParagraphs& previous);

// Hands out the ids of one document in document order: top-level paragraphs
// take a previous id of their trimmed text when one is left, all other
// paragraphs (and those without one) a fresh one; all pairwise distinct.
class ParagraphIdAssigner {
public:
    explicit ParagraphIdAssigner(PreviousParagraphs& previous) : m_previous(previous) {}

    TopLevelId top_level(std::string_view plain_text);
    std::string fresh() { return new_paragraph_id(m_used); }

private:
    PreviousParagraphs& m_previous;
    ParagraphIdSet m_used;
};

}  // namespace tolvane::project::tiptap
