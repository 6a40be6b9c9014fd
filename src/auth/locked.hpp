#pragma once
// A value that several threads read and replace, behind its own lock that is
// held only for the read or the replacement, never across a wait.
// Threads: any.

#include <mutex>
#include <utility>

namespace tolvane::auth {

template <class T>
class Locked {
public:
    explicit Locked(T initial = T{}) : m_value(std::move(initial)) {}

    T get() const {
        const std::lock_guard lock(m_mutex);
        return m_value;
    }
    // Stores `value` and answers the one it replaced.
    T exchange(T value) {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::move(value));
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
};

}  // namespace tolvane::auth
