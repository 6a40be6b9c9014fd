#pragma once
// The manager's state under its lock, read or written: the lock-order mark
// is taken before the lock, so a thread that must not wait for the lock
// stops before it can deadlock.

#include <string_view>

#include "gpu_coordination/lock_order.hpp"
#include "memory/manager.hpp"

namespace tolvane::memory {

inline constexpr std::string_view MANAGER_LOCK = "the memory manager's lock";

template <class Lock, class S>
class MemoryManager::Locked {
public:
    Locked(FifoSharedMutex& mutex, S& state)
        : m_mark(MANAGER_LOCK), m_lock(mutex), m_state(&state) {}
    S* operator->() const { return m_state; }
    S& operator*() const { return *m_state; }

private:
    gpu_coordination::lock_order::OuterLockHeld m_mark;
    Lock m_lock;
    S* m_state;
};

}  // namespace tolvane::memory
