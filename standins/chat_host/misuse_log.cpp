/*
 * Guards the list with one mutex and hands readers a copy, which later records or a clear leave
 * untouched.
 */
#include "chat_host/misuse_log.hpp"

namespace tolvane::standins::chat_host {

void MisuseLog::record(Misuse misuse) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(misuse));
}

std::vector<Misuse> MisuseLog::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void MisuseLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace tolvane::standins::chat_host
