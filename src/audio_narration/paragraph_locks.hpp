#pragma once
// One lock per paragraph of a document, so that two narrations of the same
// paragraph run one after the other instead of writing the same files and
// row in turns. Locks of paragraphs nobody narrates are dropped.
//
// Threads: any; a holder may block while another narrates the paragraph.

#include <cstddef>
#include <string_view>

#include "infra/keyed_locks.hpp"

namespace tolvane::audio {

class ParagraphLocks {
public:
    using Held = KeyedLocks::Held;

    // Waits until no other narration holds the paragraph.
    Held lock(std::string_view project_id, std::string_view file_path,
              std::string_view paragraph_id);

    // How many callers hold or wait for the paragraph (tests watch a waiter arrive).
    std::size_t users(std::string_view project_id, std::string_view file_path,
                      std::string_view paragraph_id) const;

private:
    KeyedLocks m_locks;
};

}  // namespace tolvane::audio
