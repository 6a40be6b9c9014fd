#pragma once
// The autocomplete's shared state, registered empty at set-up: the current
// word index and the shipped list's entries as read. Each sits behind its own
// lock; readers take the index as a snapshot, so a rebuild never makes a
// lookup wait for more than the swap.
//
// Threads: any thread. Only `load` takes both locks (index, then base words).

#include <memory>
#include <shared_mutex>
#include <vector>

#include "autocomplete/word_index.hpp"

namespace tolvane::autocomplete {

class AutocompleteState {
public:
    // Nullptr until start-up or a rebuild has built an index.
    std::shared_ptr<const WordIndex> index() const;
    void replace_index(std::shared_ptr<const WordIndex> index);

    // A copy of the shipped entries: empty until start-up has read the list.
    std::vector<WordEntry> base_words() const;

    // Start-up's one store of both.
    void load(std::shared_ptr<const WordIndex> index, std::vector<WordEntry> base_words);

private:
    mutable std::shared_mutex m_index_lock;
    std::shared_ptr<const WordIndex> m_index;
    mutable std::shared_mutex m_base_lock;
    std::vector<WordEntry> m_base_words;
};

}  // namespace tolvane::autocomplete
