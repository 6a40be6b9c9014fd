#include "mcp_socket/open_connections.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <utility>

#include "infra/log.hpp"

namespace tolvane::mcp_socket {

using LocalStream = boost::asio::local::stream_protocol;

OpenConnections::OpenConnections(const WaitableClock& clock, ConnectionLimits limits)
    : m_clock(clock), m_limits(limits), m_late_closer([this] { close_late_ones(); }) {}

OpenConnections::~OpenConnections() {
    stop();
    m_late_closer.join();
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
    // The limits' thread decides once a silent connection has had its grace.
    if (give_way(m_clock.monotonic_now())) m_wake.notify_all();
    return false;
}

std::optional<Clock::Instant> OpenConnections::give_way(Clock::Instant now) {
    auto silent_longest = m_entries.end();
    auto idle_longest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const Entry& entry = it->second;
        if (!entry.idle_since || entry.closing) continue;
        auto& longest = entry.answered ? idle_longest : silent_longest;
        if (longest == m_entries.end() || *entry.idle_since < *longest->second.idle_since) {
            longest = it;
        }
    }
    if (silent_longest != m_entries.end()) {
        const Clock::Instant graced = *silent_longest->second.idle_since + m_limits.silent_grace;
        if (graced > now) return graced;
        make_room(silent_longest->first, silent_longest->second);
    } else if (idle_longest != m_entries.end()) {
        make_room(idle_longest->first, idle_longest->second);
    }
    return std::nullopt;
}

bool OpenConnections::add(int handle) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    const Clock::Instant now = m_clock.monotonic_now();
    m_entries[handle] = Entry{.idle_since = now, .head_due = now + m_limits.head_limit};
    return true;
}

void OpenConnections::idle(int handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    const Clock::Instant now = m_clock.monotonic_now();
    entry.idle_since = now;
    entry.head_due.reset();
    entry.answered = true;
    // A connection waits to be accepted and none could give way when it came.
    if (m_resume && !m_room_asked) give_way(now);
}

void OpenConnections::busy(int handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    entry.idle_since.reset();
    if (!entry.head_due) entry.head_due = m_clock.monotonic_now() + m_limits.head_limit;
}

void OpenConnections::head_read(int handle) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(handle); it != m_entries.end()) it->second.head_due.reset();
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

// Wakes at the earliest moment a connection can pass a limit, and at least
// once the shorter limit: a connection accepted, busy or idle since the last
// look is found by the next one, which comes no later than its own limit.
// While a connection waits to be accepted it wakes too when a silent one's
// grace ends.
void OpenConnections::close_late_ones() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const Clock::Instant now = m_clock.monotonic_now();
        Clock::Instant next = now + std::min(m_limits.head_limit, m_limits.idle_limit);
        std::size_t headless = 0;
        for (auto& [handle, entry] : m_entries) {
            if (entry.closing) continue;
            const bool head_late = entry.head_due && *entry.head_due <= now;
            const std::optional<Clock::Instant> idle_due =
                entry.idle_since ? std::optional(*entry.idle_since + m_limits.idle_limit)
                                 : std::nullopt;
            if (head_late || (idle_due && *idle_due <= now)) {
                ask_to_close(handle, entry);
                if (head_late) ++headless;
                continue;
            }
            if (entry.head_due) next = std::min(next, *entry.head_due);
            if (idle_due) next = std::min(next, *idle_due);
        }
        if (m_resume && !m_room_asked) {
            if (const auto graced = give_way(now)) next = std::min(next, *graced);
        }
        if (headless > 0) {
            log::write(log::Level::Warn, "mcp",
                       "closed connections that sent no whole request head in time",
                       {{"event", "MCP_REQUEST_HEAD_TIMEOUT"}, {"count", headless}});
        }
        m_clock.wait_until(lock, m_wake, next);
    }
}

}  // namespace tolvane::mcp_socket
