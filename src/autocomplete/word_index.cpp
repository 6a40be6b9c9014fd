/*
 * Keeps the words in one sorted vector, so that the keys under a prefix lie side by side. `build`
 * sets up the order and uniqueness that the binary search in `search_prefix` relies on.
 */
#include "autocomplete/word_index.hpp"

#include <algorithm>

#include "infra/utf8.hpp"

namespace tolvane::autocomplete {

WordIndex WordIndex::build(std::vector<WordEntry> entries) {
    // The lower frequency sorts first among equal words because `unique` keeps the first of each
    // run: "the" with 500 and with 10,000,000,002 ends up as 500.
    std::ranges::sort(entries, [](const WordEntry& a, const WordEntry& b) {
        return a.word != b.word ? a.word < b.word : a.frequency < b.frequency;
    });
    const auto duplicates = std::ranges::unique(
        entries, [](const WordEntry& a, const WordEntry& b) { return a.word == b.word; });
    entries.erase(duplicates.begin(), duplicates.end());
    entries.shrink_to_fit();
    return WordIndex(std::move(entries));
}

std::vector<std::string> WordIndex::search_prefix(std::string_view prefix,
                                                  std::size_t limit) const {
    auto first = std::ranges::lower_bound(
        m_entries, prefix, {}, [](const WordEntry& e) { return std::string_view(e.word); });
    // Pointers into `m_entries` spare copying every match; only the words returned are copied.
    std::vector<const WordEntry*> found;
    for (auto it = first; it != m_entries.end() && it->word.starts_with(prefix); ++it) {
        if (it->word.size() == prefix.size() || !utf8::is_valid(it->word)) continue;
        found.push_back(&*it);
    }
    // Must be stable: ties then keep the byte order of the walk.
    std::ranges::stable_sort(
        found, [](const WordEntry* a, const WordEntry* b) { return a->frequency > b->frequency; });
    std::vector<std::string> words;
    for (std::size_t i = 0; i < found.size() && i < limit; ++i) words.push_back(found[i]->word);
    return words;
}

}  // namespace tolvane::autocomplete
