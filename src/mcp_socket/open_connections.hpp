#pragma once
// The connections one server holds open, within a cap, a head limit and an
// idle limit, so that the bridge's share of the process's descriptors stays
// bounded however many agents connect and however long they keep their
// connections: a connection that has not sent a request's whole head within
// the head limit (of its accept for its first request, of the request's first
// byte for a later one) is closed, and so is one that waits for its next
// request longer than the idle limit. At the cap the next connection is
// accepted only once one has closed for it: the one whose head has been on
// its way longest (it sent nothing or only part of a head), once that head has
// had the grace a client needs between its dial and its whole request; else
// the one idle longest after an answer, while more than a sixteenth of the
// cap (at least one) wait for their next request after an answer; else, once
// no head is on its way, the one whose call has been in flight longest, after
// its answer; else the one idle longest after an answer. So connections that
// send no whole request never keep out one that does, the connections a
// burst of calls leaves answered make room at once for the calls that wait,
// and the ones answered last (an agent's kept connection, idle between its
// calls) are closed only when nothing else can be; a closed idle connection
// is one the sidecar replaces on its next call.
//
// Closing is asked of the connection by shutting down its reading: a request
// whose bytes have already arrived is still answered, then the connection
// ends itself and its descriptor goes in close().
//
// Threads: any. The head and idle limits run on a thread of their own, on the clock given.

#include <boost/asio/local/stream_protocol.hpp>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "infra/waitable_clock.hpp"

namespace tolvane::mcp_socket {

struct ConnectionLimits {
    std::size_t max_open = 0;
    std::chrono::nanoseconds head_limit{0};
    std::chrono::nanoseconds idle_limit{0};
    std::chrono::nanoseconds head_grace{0};
};

class OpenConnections {
public:
    OpenConnections(const WaitableClock& clock, ConnectionLimits limits);
    // Stops, then ends the limits' thread.
    ~OpenConnections();
    OpenConnections(const OpenConnections&) = delete;
    OpenConnections& operator=(const OpenConnections&) = delete;

    // Whether the cap is reached.
    bool full() const;
    // For a connection that waits to be accepted: true when there is room
    // now. Otherwise asks a connection to close for it and keeps `resume`,
    // called once (from the thread that closes) when one has closed; dropped
    // at stop.
    bool room_for_one(std::function<void()> resume);
    // Registers an accepted socket, idle until its first byte; false once
    // stopping (the caller closes it).
    bool add(int handle);
    // The connection has been answered and waits for its next request from now on.
    void idle(int handle);
    // A request's first byte has arrived: the idle limit no longer runs, the
    // head limit does (for a first request, since the accept).
    void busy(int handle);
    // The request's whole head has arrived: the head limit no longer runs and
    // the call is in flight.
    void head_read(int handle);
    bool stopping() const;
    // Ends reading on every open connection: an idle one closes at once, one
    // in flight still writes its answer. Later adds are refused.
    void stop();
    // Closes the socket and forgets it, under the lock stop() takes, so that
    // stop never shuts down a descriptor the system has handed out again.
    void close(boost::asio::local::stream_protocol::socket& socket);

private:
    struct Entry {
        // Since when it waits for a request after an answer, or since its
        // accept while it has sent nothing; empty while one is read or answered.
        std::optional<Clock::Instant> idle_since;
        // Since when the head of the request on its way runs: its accept for a
        // first request, its first byte for a later one; empty once it is whole.
        std::optional<Clock::Instant> head_since;
        // Since when its request's head is whole: the call is in flight until its answer.
        std::optional<Clock::Instant> in_flight_since;
        bool closing = false;
        // Asked to close for a connection that waits, once its call is answered.
        bool close_when_answered = false;
    };

    void ask_to_close(int handle, Entry& entry);
    // Asks one to close for the connection that waits to be accepted.
    void make_room(int handle, Entry& entry);
    // Asks the one that gives way first to close, if one may now; answers
    // when a head's grace ends, when that is what it waits for.
    std::optional<Clock::Instant> give_way(Clock::Instant now);
    void close_late_ones();

    const WaitableClock& m_clock;
    const ConnectionLimits m_limits;
    // How many of the connections answered last are closed only once no call
    // in flight can give way.
    const std::size_t m_kept_answered;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::map<int, Entry> m_entries;
    std::function<void()> m_resume;
    // Whether a connection has been asked to close for the one that waits.
    bool m_room_asked = false;
    bool m_stopping = false;
    std::thread m_late_closer;
};

}  // namespace tolvane::mcp_socket
