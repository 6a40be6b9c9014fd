/*
 * Merges one project's words into a fresh copy of the shipped entries and swaps the resulting
 * index in as the last step, so a failed word read leaves the current index in place.
 */
#include "autocomplete/project_rebuild.hpp"

#include "autocomplete/project_words.hpp"

namespace tolvane::autocomplete {

TextResult<void> rebuild_for_project(AutocompleteState& state, std::string_view project_id,
                                     std::ostream& err) {
    const WordCounts words = TRY(project_words(project_id, err));
    std::vector<WordEntry> entries = state.base_words();
    entries.reserve(entries.size() + words.size());
    for (const auto& [word, count] : words) {
        // A word counted 7 times gets 10,000,000,007.
        entries.push_back({word, PROJECT_WORD_BOOST + count});
    }
    state.replace_index(std::make_shared<const WordIndex>(WordIndex::build(std::move(entries))));
    return {};
}

}  // namespace tolvane::autocomplete
