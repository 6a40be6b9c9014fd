/*
 * Guards the index and the shipped words with reader-writer locks held just long enough to copy or
 * swap. A lookup's snapshot shares ownership, so the index it is using survives a swap.
 */
#include "autocomplete/autocomplete_state.hpp"

#include <mutex>
#include <utility>

namespace tolvane::autocomplete {

std::shared_ptr<const WordIndex> AutocompleteState::index() const {
    std::shared_lock lock(m_index_lock);
    return m_index;
}

void AutocompleteState::replace_index(std::shared_ptr<const WordIndex> index) {
    std::shared_ptr<const WordIndex> old;
    {
        std::unique_lock lock(m_index_lock);
        old = std::exchange(m_index, std::move(index));
    }
    // The old index is freed outside the lock.
}

std::vector<WordEntry> AutocompleteState::base_words() const {
    std::shared_lock lock(m_base_lock);
    return m_base_words;
}

void AutocompleteState::load(std::shared_ptr<const WordIndex> index,
                             std::vector<WordEntry> base_words) {
    // Both locks are held before either store, so a reader that gets the new index cannot then
    // read the old base words.
    std::unique_lock index_lock(m_index_lock);
    std::unique_lock base_lock(m_base_lock);
    m_index = std::move(index);
    m_base_words = std::move(base_words);
}

}  // namespace tolvane::autocomplete
