/*
 * Folds the three identifiers of a paragraph into one string key for the keyed lock table, so that
 * locking and counting users agree on which paragraph is meant.
 */
#include "audio_narration/paragraph_locks.hpp"

#include <string>

namespace tolvane::audio {
namespace {

std::string key_of(std::string_view project_id, std::string_view file_path,
                   std::string_view paragraph_id) {
    std::string key(project_id);
    // The separators keep the pairs "a", "bc" and "ab", "c" from running together into one key.
    key.push_back('\0');
    key.append(file_path).push_back('\0');
    key.append(paragraph_id);
    return key;
}

}  // namespace

ParagraphLocks::Held ParagraphLocks::lock(std::string_view project_id, std::string_view file_path,
                                          std::string_view paragraph_id) {
    return m_locks.lock(key_of(project_id, file_path, paragraph_id));
}

std::size_t ParagraphLocks::users(std::string_view project_id, std::string_view file_path,
                                  std::string_view paragraph_id) const {
    return m_locks.users(key_of(project_id, file_path, paragraph_id));
}

}  // namespace tolvane::audio
