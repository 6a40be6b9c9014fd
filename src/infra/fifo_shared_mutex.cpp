#include "infra/fifo_shared_mutex.hpp"

namespace tolvane {

// Each caller takes a ticket and enters when its ticket is served. A reader
// passes the turn on as soon as it is in, so the readers behind it follow; a
// writer waits for the readers ahead of it to leave before it enters.

void FifoSharedMutex::lock() {
    std::unique_lock guard(m_mutex);
    const std::uint64_t ticket = m_next_ticket++;
    m_turn.wait(guard, [&] { return m_serving == ticket && !m_writer && m_readers == 0; });
    m_writer = true;
    ++m_serving;
    m_turn.notify_all();
}

void FifoSharedMutex::unlock() {
    {
        const std::lock_guard guard(m_mutex);
        m_writer = false;
    }
    m_turn.notify_all();
}

void FifoSharedMutex::lock_shared() {
    std::unique_lock guard(m_mutex);
    const std::uint64_t ticket = m_next_ticket++;
    m_turn.wait(guard, [&] { return m_serving == ticket && !m_writer; });
    ++m_readers;
    ++m_serving;
    m_turn.notify_all();
}

void FifoSharedMutex::unlock_shared() {
    {
        const std::lock_guard guard(m_mutex);
        --m_readers;
    }
    m_turn.notify_all();
}

}  // namespace tolvane
