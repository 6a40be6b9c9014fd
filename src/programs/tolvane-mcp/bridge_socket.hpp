#pragma once
// One connection to the application's Unix socket, driven by the thread that
// sends the request: a read or write that would block waits in poll() for the
// socket, no later than the deadline set last (none: without a limit). It
// meets Beast's synchronous stream requirements, so a tool call's HTTP
// exchange runs on the tool call's own thread.
//
// Errors: the system's error code of a failed dial, read or write; asio's eof
// once the bridge closed; Beast's timeout at the deadline. An address too long
// for a Unix socket throws asio's system_error, as asio's endpoint does.
// Threads: one at a time.

#include <sys/uio.h>

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>

#include "infra/file_descriptor.hpp"

namespace tolvane::mcp {

class BridgeSocket {
public:
    using Clock = std::chrono::steady_clock;

    // Dials `path`; a dial the application does not take at once, or that its
    // full listen queue turns away, is waited for or made again until
    // `deadline` (then Beast's timeout).
    static std::expected<BridgeSocket, boost::system::error_code> connect(
        const std::filesystem::path& path, Clock::time_point deadline);

    void expires_at(std::optional<Clock::time_point> deadline) { m_deadline = deadline; }

    // An idle connection that has become readable was closed by the
    // application (or holds bytes nobody asked for): it cannot carry a request.
    bool still_quiet() const;

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        const IoVectors vectors(buffers);
        return receive(vectors, error);
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::system::error_code& error) {
        const IoVectors vectors(buffers);
        return send(vectors, error);
    }
    template <class Buffers>
    std::size_t read_some(const Buffers& buffers) {
        return or_throw(
            [&](boost::system::error_code& error) { return read_some(buffers, error); });
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers) {
        return or_throw(
            [&](boost::system::error_code& error) { return write_some(buffers, error); });
    }

private:
    // The first buffers of a sequence, as one readv or sendmsg takes them; a
    // partial read or write is what read_some and write_some may return.
    struct IoVectors {
        std::array<iovec, 16> entries{};
        int count = 0;

        template <class Buffers>
        explicit IoVectors(const Buffers& buffers) {
            const auto end = boost::asio::buffer_sequence_end(buffers);
            for (auto it = boost::asio::buffer_sequence_begin(buffers);
                 it != end && count < static_cast<int>(entries.size()); ++it) {
                const boost::asio::const_buffer buffer(*it);
                if (buffer.size() == 0) continue;
                entries[static_cast<std::size_t>(count++)] = {const_cast<void*>(buffer.data()),
                                                              buffer.size()};
            }
        }
    };

    explicit BridgeSocket(infra::FileDescriptor fd) : m_fd(std::move(fd)) {}

    // The throwing form Beast's stream requirements name beside the one with an error code.
    template <class Call>
    static std::size_t or_throw(const Call& call) {
        boost::system::error_code error;
        const std::size_t transferred = call(error);
        if (error) throw boost::system::system_error(error);
        return transferred;
    }

    std::size_t receive(const IoVectors& vectors, boost::system::error_code& error);
    std::size_t send(const IoVectors& vectors, boost::system::error_code& error);
    // True once the socket is ready for `events`; false with the error set.
    bool wait_for(short events, boost::system::error_code& error) const;

    infra::FileDescriptor m_fd;
    std::optional<Clock::time_point> m_deadline;
};

}  // namespace tolvane::mcp
