#include "mcp_socket/open_connections.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <utility>

#include "infra/log.hpp"

namespace tolvane::mcp_socket {

using LocalStream = boost::asio::local::stream_protocol;

// A sixteenth of the cap: how many of the connections answered last stay open
// while a call in flight can give way instead (agents' connections kept
// between their calls); the answered ones beyond them, what a burst of calls
// leaves behind, give way at once.
constexpr std::size_t KEPT_ANSWERED_SHARE = 16;

OpenConnections::OpenConnections(const WaitableClock& clock, ConnectionLimits limits)
    : m_clock(clock),
      m_limits(limits),
      m_kept_answered(std::max<std::size_t>(1, limits.max_open / KEPT_ANSWERED_SHARE)),
      m_late_closer([this] { close_late_ones(); }) {}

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
    // The limits' thread decides once a head on its way has had its grace.
    if (give_way(m_clock.monotonic_now())) m_wake.notify_all();
    return false;
}

std::optional<Clock::Instant> OpenConnections::give_way(Clock::Instant now) {
    using Since = std::optional<Clock::Instant> Entry::*;
    struct Longest {
        std::map<int, Entry>::iterator found;
        std::size_t count = 0;
    };
    // Of the connections not yet closing that `since` marks (and `without`
    // does not), how many there are and the one marked longest.
    auto longest = [this](Since since, Since without = nullptr) {
        Longest marked{m_entries.end()};
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            const Entry& entry = it->second;
            if (entry.closing || !(entry.*since) || (without && entry.*without)) continue;
            ++marked.count;
            if (marked.found == m_entries.end() || *(entry.*since) < *(marked.found->second.*since))
                marked.found = it;
        }
        return marked;
    };
    const auto headless = longest(&Entry::head_since).found;
    const std::optional<Clock::Instant> graced =
        headless != m_entries.end()
            ? std::optional(*headless->second.head_since + m_limits.head_grace)
            : std::nullopt;
    if (graced && *graced <= now) {
        make_room(headless->first, headless->second);
        return std::nullopt;
    }
    const Longest answered = longest(&Entry::idle_since, &Entry::head_since);
    if (answered.count > m_kept_answered) {
        make_room(answered.found->first, answered.found->second);
        return std::nullopt;
    }
    if (graced) return graced;
    if (const auto in_flight = longest(&Entry::in_flight_since).found;
        in_flight != m_entries.end()) {
        // Its answer is still written; the connection closes after it.
        in_flight->second.closing = true;
        in_flight->second.close_when_answered = true;
        m_room_asked = true;
    } else if (answered.found != m_entries.end()) {
        make_room(answered.found->first, answered.found->second);
    }
    return std::nullopt;
}

bool OpenConnections::add(int handle) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    const Clock::Instant now = m_clock.monotonic_now();
    m_entries[handle] = Entry{.idle_since = now, .head_since = now};
    return true;
}

void OpenConnections::idle(int handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    const Clock::Instant now = m_clock.monotonic_now();
    entry.idle_since = now;
    entry.head_since.reset();
    entry.in_flight_since.reset();
    if (entry.close_when_answered) ::shutdown(handle, SHUT_RD);
    // A connection waits to be accepted and none could give way when it came.
    if (m_resume && !m_room_asked && give_way(now)) m_wake.notify_all();
}

void OpenConnections::busy(int handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    entry.idle_since.reset();
    if (!entry.head_since) entry.head_since = m_clock.monotonic_now();
}

void OpenConnections::head_read(int handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    const Clock::Instant now = m_clock.monotonic_now();
    it->second.head_since.reset();
    it->second.in_flight_since = now;
    // A connection waits for the heads on their way, and this may have been the last.
    if (m_resume && !m_room_asked && give_way(now)) m_wake.notify_all();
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
// While a connection waits to be accepted it wakes too when a head's grace
// ends.
void OpenConnections::close_late_ones() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const Clock::Instant now = m_clock.monotonic_now();
        Clock::Instant next = now + std::min(m_limits.head_limit, m_limits.idle_limit);
        std::size_t headless = 0;
        for (auto& [handle, entry] : m_entries) {
            if (entry.closing) continue;
            const std::optional<Clock::Instant> head_due =
                entry.head_since ? std::optional(*entry.head_since + m_limits.head_limit)
                                 : std::nullopt;
            const bool head_late = head_due && *head_due <= now;
            const std::optional<Clock::Instant> idle_due =
                entry.idle_since ? std::optional(*entry.idle_since + m_limits.idle_limit)
                                 : std::nullopt;
            if (head_late || (idle_due && *idle_due <= now)) {
                ask_to_close(handle, entry);
                if (head_late) ++headless;
                continue;
            }
            if (head_due) next = std::min(next, *head_due);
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
