/*
 * Dials a Unix stream socket and moves bytes over it with a descriptor that never blocks in the
 * call itself. Reads and writes try the system call first and turn to wait_for only when it would
 * block, so data already there is delivered even after the deadline. wait_for is the one place
 * that polls under the deadline, and a slow dial goes through it too. Failures come back as error
 * codes, with a byte count of zero.
 */
#include "programs/tolvane-mcp/bridge_socket.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/beast/core/error.hpp>
#include <cerrno>
#include <thread>

namespace tolvane::mcp {

namespace {

// Call it straight after the failed system call: any later call may overwrite errno.
boost::system::error_code last_error() {
    return {errno, boost::system::system_category()};
}

// POSIX lets the two names have different values, so both are tested.
bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// The pause doubles up to the limit: 1, 2, 4, 8, 16, 32, then 50 ms for each further dial.
constexpr std::chrono::milliseconds FULL_QUEUE_FIRST_PAUSE{1};
constexpr std::chrono::milliseconds FULL_QUEUE_LONGEST_PAUSE{50};

}  // namespace

std::expected<BridgeSocket, boost::system::error_code> BridgeSocket::connect(
    const std::filesystem::path& path, Clock::time_point deadline) {
    const boost::asio::local::stream_protocol::endpoint endpoint(path.string());
    BridgeSocket socket(
        infra::FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)));
    if (!socket.m_fd.is_open()) return std::unexpected(last_error());
    // The deadline stays on the returned socket, so later reads and writes share it until
    // expires_at is called again.
    socket.expires_at(deadline);
    // A Unix socket whose listen queue is full refuses the dial at once with
    // EAGAIN, and nothing is in progress: the dial is made again, a little
    // later each time, until the queue has room or the deadline passes.
    auto pause = FULL_QUEUE_FIRST_PAUSE;
    int dialled = 0;
    while ((dialled = ::connect(socket.m_fd.get(), endpoint.data(), endpoint.size())) != 0 &&
           would_block(errno)) {
        // Checked only after a refused dial, so even a deadline already past gets one attempt.
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return std::unexpected(boost::system::error_code(boost::beast::error::timeout));
        }
        // Never sleeps past the deadline: with 3 ms left and a pause of 8 ms it sleeps about 3 ms,
        // then dials one last time.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, left));
        pause = std::min(pause * 2, FULL_QUEUE_LONGEST_PAUSE);
    }
    if (dialled == 0) return socket;
    // An interrupted connect carries on in the background, so it is waited for like one in
    // progress, not dialled again.
    if (errno != EINPROGRESS && errno != EINTR) return std::unexpected(last_error());
    // Taken later: writable once it is, with the dial's own outcome kept aside.
    boost::system::error_code error;
    if (!socket.wait_for(POLLOUT, error)) return std::unexpected(error);
    int outcome = 0;
    socklen_t size = sizeof outcome;
    // Writable alone does not mean connected, since a failed dial also wakes the poll; SO_ERROR
    // tells the two apart.
    if (::getsockopt(socket.m_fd.get(), SOL_SOCKET, SO_ERROR, &outcome, &size) != 0) {
        return std::unexpected(last_error());
    }
    if (outcome != 0) {
        return std::unexpected(
            boost::system::error_code(outcome, boost::system::system_category()));
    }
    return socket;
}

// The zero timeout makes this a check without waiting. Data, a hang-up and a failed poll all give
// a result other than 0, so each counts as not quiet.
bool BridgeSocket::still_quiet() const {
    pollfd entry{m_fd.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 0;
}

std::size_t BridgeSocket::receive(const IoVectors& vectors, boost::system::error_code& error) {
    error.clear();
    // An empty read must stop here: readv would return 0 for it, which below means the bridge
    // closed.
    if (vectors.count == 0) return 0;
    while (true) {
        const ssize_t read = ::readv(m_fd.get(), vectors.entries.data(), vectors.count);
        if (read > 0) return static_cast<std::size_t>(read);
        if (read == 0) {
            error = boost::asio::error::eof;
            return 0;
        }
        if (errno == EINTR) continue;
        if (!would_block(errno)) {
            error = last_error();
            return 0;
        }
        if (!wait_for(POLLIN, error)) return 0;
    }
}

std::size_t BridgeSocket::send(const IoVectors& vectors, boost::system::error_code& error) {
    error.clear();
    if (vectors.count == 0) return 0;
    msghdr message{};
    // msg_iov is not const in the system's struct, but sendmsg only reads the entries.
    message.msg_iov = const_cast<iovec*>(vectors.entries.data());
    message.msg_iovlen = static_cast<std::size_t>(vectors.count);
    while (true) {
        // A bridge that went away fails the write instead of raising SIGPIPE.
        const ssize_t written = ::sendmsg(m_fd.get(), &message, MSG_NOSIGNAL);
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno == EINTR) continue;
        if (!would_block(errno)) {
            error = last_error();
            return 0;
        }
        if (!wait_for(POLLOUT, error)) return 0;
    }
}

bool BridgeSocket::wait_for(short events, boost::system::error_code& error) const {
    while (true) {
        int timeout_ms = -1;
        if (m_deadline) {
            const auto left = *m_deadline - Clock::now();
            if (left <= Clock::duration::zero()) {
                error = boost::beast::error::timeout;
                return false;
            }
            // Rounded up, because 0.4 ms cut to 0 would make poll return at once and the loop spin
            // until the deadline. With no deadline, -1 waits without limit.
            timeout_ms =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        pollfd entry{m_fd.get(), events, 0};
        const int ready = ::poll(&entry, 1, timeout_ms);
        // An error or hang-up is ready too: the next call on the socket says which.
        if (ready > 0) return true;
        // A timed-out or interrupted poll goes round again, and the check at the top of the loop
        // decides whether time is up.
        if (ready < 0 && errno != EINTR) {
            error = last_error();
            return false;
        }
    }
}

}  // namespace tolvane::mcp
