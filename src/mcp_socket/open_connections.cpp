#include "mcp_socket/open_connections.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <utility>

namespace tolvane::mcp_socket {

using LocalStream = boost::asio::local::stream_protocol;

OpenConnections::OpenConnections(const WaitableClock& clock, ConnectionLimits limits)
    : m_clock(clock), m_limits(limits), m_idle_closer([this] { close_idle_ones(); }) {}

OpenConnections::~OpenConnections() {
    stop();
    m_idle_closer.join();
}

bool OpenConnections::full() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size() >= m_limits.max_open;
}

bool OpenConnections::room_for_one(std::function<void()> resume) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    if (m_entries.size() < m_limits.max_open) return true;
    m_resume = std::move(resume);
    auto longest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (!it->second.idle_since || !it->second.answered || it->second.closing) continue;
        if (longest == m_entries.end() || *it->second.idle_since < *longest->second.idle_since) {
            longest = it;
        }
    }
    if (longest != m_entries.end()) make_room(longest->first, longest->second);
    return false;
}

bool OpenConnections::add(int handle) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    m_entries[handle] = Entry{.idle_since = m_clock.monotonic_now()};
    return true;
}

void OpenConnections::idle(int handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    entry.idle_since = m_clock.monotonic_now();
    entry.answered = true;
    // A connection waits to be accepted and none was idle when it came.
    if (m_resume && !m_room_asked) make_room(handle, entry);
}

void OpenConnections::busy(int handle) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(handle); it != m_entries.end()) it->second.idle_since.reset();
}

bool OpenConnections::stopping() const {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void OpenConnections::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_resume = nullptr;
        for (auto& [handle, entry] : m_entries) ::shutdown(handle, SHUT_RD);
    }
    m_wake.notify_all();
}

void OpenConnections::close(LocalStream::socket& socket) {
    std::function<void()> resume;
    {
        std::lock_guard lock(m_mutex);
        m_entries.erase(socket.native_handle());
        boost::system::error_code ignored;
        socket.shutdown(LocalStream::socket::shutdown_both, ignored);
        socket.close(ignored);
        if (m_entries.size() < m_limits.max_open) {
            resume = std::exchange(m_resume, nullptr);
            m_room_asked = false;
        }
    }
    if (resume) resume();
}

void OpenConnections::ask_to_close(int handle, Entry& entry) {
    entry.closing = true;
    ::shutdown(handle, SHUT_RD);
}

void OpenConnections::make_room(int handle, Entry& entry) {
    ask_to_close(handle, entry);
    m_room_asked = true;
}

// Wakes at the earliest moment a connection can pass the limit, and at least
// once a limit: a connection that went idle since the last look is found by
// the next one, which comes no later than its own limit.
void OpenConnections::close_idle_ones() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const Clock::Instant now = m_clock.monotonic_now();
        Clock::Instant next = now + m_limits.idle_limit;
        for (auto& [handle, entry] : m_entries) {
            if (!entry.idle_since || entry.closing) continue;
            const Clock::Instant expires = *entry.idle_since + m_limits.idle_limit;
            if (expires <= now) {
                ask_to_close(handle, entry);
            } else {
                next = std::min(next, expires);
            }
        }
        m_clock.wait_until(lock, m_wake, next);
    }
}

}  // namespace tolvane::mcp_socket
