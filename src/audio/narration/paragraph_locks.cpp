/*
 * Hands out one mutex per paragraph from a map whose entries count their users. lock registers the
 * caller and then waits; the destructor of Held unlocks and gives the registration back, and the
 * last user erases the entry.
 */
#include "audio/narration/paragraph_locks.hpp"

namespace tolvane::audio {
namespace {

// The NUL separators keep the parts apart: "ab" with "c" and "a" with "bc" would otherwise give
// the same key.
std::string key_of(std::string_view project_id, std::string_view file_path,
                   std::string_view paragraph_id) {
    std::string key(project_id);
    key.push_back('\0');
    key.append(file_path).push_back('\0');
    key.append(paragraph_id);
    return key;
}

}  // namespace

ParagraphLocks::Held::Held(ParagraphLocks& owner, std::string key,
                           std::shared_ptr<std::mutex> mutex)
    : m_owner(&owner), m_key(std::move(key)), m_mutex(std::move(mutex)), m_lock(*m_mutex) {}

ParagraphLocks::Held::~Held() {
    // Unlocking comes before release, which may erase the entry; the mutex itself lives on through
    // m_mutex.
    if (!m_lock.owns_lock()) return;  // moved from
    m_lock.unlock();
    m_owner->release(m_key);
}

ParagraphLocks::Held ParagraphLocks::lock(std::string_view project_id, std::string_view file_path,
                                          std::string_view paragraph_id) {
    std::string key = key_of(project_id, file_path, paragraph_id);
    std::shared_ptr<std::mutex> mutex;
    {
        std::lock_guard guard(m_mutex);
        Entry& entry = m_entries[key];
        if (!entry.mutex) entry.mutex = std::make_shared<std::mutex>();
        // Counted before waiting, so the current holder's release cannot erase an entry that
        // someone waits for.
        ++entry.users;
        mutex = entry.mutex;
    }
    // The wait happens here, after m_mutex is released; otherwise one busy paragraph would block
    // the others.
    return Held(*this, std::move(key), std::move(mutex));
}

std::size_t ParagraphLocks::users(std::string_view project_id, std::string_view file_path,
                                  std::string_view paragraph_id) const {
    std::lock_guard guard(m_mutex);
    const auto found = m_entries.find(key_of(project_id, file_path, paragraph_id));
    return found == m_entries.end() ? 0 : found->second.users;
}

void ParagraphLocks::release(const std::string& key) {
    std::lock_guard guard(m_mutex);
    const auto found = m_entries.find(key);
    if (found != m_entries.end() && --found->second.users == 0) m_entries.erase(found);
}

}  // namespace tolvane::audio
