#pragma once
// Internal to markdown_to_tiptap: what a previous sidecar lends a new
// conversion (ids by paragraph text, hard-broken paragraphs), and the passes
// that use it.

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/paragraph_ids.hpp"

namespace tolvane::project::tiptap {

struct PreviousParagraphs {
    // Trimmed paragraph text -> its previous ids, first in first out.
    std::unordered_map<std::string, std::deque<std::string>> ids_by_text;
    // The part texts of each previous paragraph that hard breaks split.
    std::set<std::vector<std::string>> split_runs;
    std::set<std::string> split_run_starts;
    std::size_t longest_split_run = 0;
};

// Empty when there is no previous sidecar or it does not parse.
PreviousParagraphs read_previous_paragraphs(std::optional<std::string_view> previous_sidecar);

// Joins runs of consecutive paragraphs whose texts are a previous split run.
nlohmann::json::array_t rejoin_split_paragraphs(nlohmann::json::array_t nodes,
                                                const PreviousParagraphs& previous);

// Top-level paragraphs take a previous id of their trimmed text when one is
// left, else a fresh one; paragraphs nested in other blocks get fresh ids.
void assign_paragraph_ids(nlohmann::json::array_t& nodes, PreviousParagraphs& previous);

}  // namespace tolvane::project::tiptap
