/*
 * Callers asking for the same key share one counted mutex, found under the map's own lock but
 * waited for outside it, so a wait blocks no other key.
 */
#include "infra/keyed_locks.hpp"

namespace tolvane {

KeyedLocks::Held::Held(KeyedLocks& owner, std::string key, std::shared_ptr<std::mutex> mutex)
    : m_owner(&owner), m_key(std::move(key)), m_mutex(std::move(mutex)), m_lock(*m_mutex) {}

KeyedLocks::Held::~Held() {
    if (!m_lock.owns_lock()) return;  // moved from
    // Unlocking comes first: were the entry erased while still locked, a new caller would get a
    // fresh mutex and hold the key too.
    m_lock.unlock();
    m_owner->release(m_key);
}

KeyedLocks::Held KeyedLocks::lock(std::string key) {
    std::shared_ptr<std::mutex> mutex;
    {
        std::lock_guard guard(m_mutex);
        Entry& entry = m_entries[key];
        if (!entry.mutex) entry.mutex = std::make_shared<std::mutex>();
        // Counted before waiting, so the current holder's release cannot erase the entry.
        ++entry.users;
        mutex = entry.mutex;
    }
    return Held(*this, std::move(key), std::move(mutex));
}

std::size_t KeyedLocks::users(std::string_view key) const {
    std::lock_guard guard(m_mutex);
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? 0 : found->second.users;
}

void KeyedLocks::release(const std::string& key) {
    std::lock_guard guard(m_mutex);
    const auto found = m_entries.find(key);
    if (found != m_entries.end() && --found->second.users == 0) m_entries.erase(found);
}

}  // namespace tolvane
