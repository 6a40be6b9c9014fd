/*
 * Counts words in one pass by counting each step from white space into other text: " one  two"
 * gives 2, and blank text gives 0.
 */
#include "project/word_count.hpp"

#include "infra/unicode_space.hpp"

namespace tolvane::project::files {

std::int64_t count_words(std::string_view text) {
    std::int64_t words = 0;
    bool in_word = false;
    std::size_t offset = 0;
    while (offset < text.size()) {
        if (const std::size_t space = space_length_at(text, offset, SpaceSet::WhiteSpace)) {
            in_word = false;
            offset += space;
            continue;
        }
        if (!in_word) ++words;
        // Keeps the word's remaining bytes from being counted again.
        in_word = true;
        ++offset;
    }
    return words;
}

}  // namespace tolvane::project::files
