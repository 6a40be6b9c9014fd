#pragma once
// What a stand-in noticed, in arrival order, for tests to read: handlers on
// the server's threads record, the test reads a copy or clears it.
//
// Threads: any; every member takes the log's lock.

#include <mutex>
#include <utility>
#include <vector>

namespace tolvane::standins {

template <typename Entry>
class EntryLog {
public:
    void record(Entry entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<Entry> entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace tolvane::standins
