#pragma once
// A reader-writer lock that serves waiters in arrival order: a writer that
// queued is never overtaken by readers that came after it, and a run of
// readers at the head of the queue enters together. Meets the SharedMutex
// requirements, so std::unique_lock and std::shared_lock work on it.
//
// Errors: none. Threads: any; not recursive (a thread that asks again while
// it holds the lock waits for itself).

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tolvane {

class FifoSharedMutex {
public:
    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_next_ticket = 0;
    std::uint64_t m_serving = 0;
    std::uint64_t m_readers = 0;
    bool m_writer = false;
};

}  // namespace tolvane
