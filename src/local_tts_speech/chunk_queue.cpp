/*
 * Both sides wait on one condition variable under one mutex, each with its own predicate, so every
 * change of state wakes all waiters.
 */
#include "local_tts_speech/chunk_queue.hpp"

#include <utility>

namespace tolvane::local_tts::speech {

bool ChunkQueue::send(std::filesystem::path path) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_receiving_closed || !m_queued; });
    // Checked before storing, since the wait also ends on closing, even with the slot full.
    if (m_receiving_closed) return false;
    m_queued = std::move(path);
    m_changed.notify_all();
    return true;
}

std::optional<std::filesystem::path> ChunkQueue::receive() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_sending_closed || m_queued; });
    // A plain move would leave the optional engaged and the slot looking full; exchange empties
    // it.
    std::optional<std::filesystem::path> path = std::exchange(m_queued, std::nullopt);
    if (path) m_changed.notify_all();
    return path;
}

void ChunkQueue::close_sending() {
    const std::lock_guard lock(m_mutex);
    m_sending_closed = true;
    m_changed.notify_all();
}

void ChunkQueue::close_receiving() {
    const std::lock_guard lock(m_mutex);
    m_receiving_closed = true;
    m_changed.notify_all();
}

}  // namespace tolvane::local_tts::speech
