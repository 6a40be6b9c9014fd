#pragma once
// The word index: an immutable ordered map from word (its UTF-8 bytes) to
// frequency, unique keys, built once and swapped whole. A lookup walks only
// the keys under its prefix.
//
// Threads: built on any thread; a built index is read-only and may be shared.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::autocomplete {

struct WordEntry {
    std::string word;
    std::uint64_t frequency = 0;
    bool operator==(const WordEntry&) const = default;
};

class WordIndex {
public:
    WordIndex() = default;
    // Equal words keep only their smallest frequency, so a project word that
    // the shipped list also holds keeps the shipped, lower rank.
    static WordIndex build(std::vector<WordEntry> entries);

    // The words that start with `prefix`, the prefix itself and keys that are
    // not UTF-8 left out, by frequency highest first (equal frequencies in
    // key byte order), at most `limit`.
    std::vector<std::string> search_prefix(std::string_view prefix, std::size_t limit) const;

    std::size_t size() const { return m_entries.size(); }

private:
    explicit WordIndex(std::vector<WordEntry> sorted) : m_entries(std::move(sorted)) {}
    // Sorted by word, one entry per word.
    std::vector<WordEntry> m_entries;
};

}  // namespace tolvane::autocomplete
