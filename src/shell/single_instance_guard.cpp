/*
 * Decides by a file lock which launch is the primary and carries a later launch's arguments to it
 * over a Unix socket. acquire() returns a guard in either role: the primary holds both
 * descriptors, the secondary holds -1 for both and the socket path. The secondary then calls
 * hand_over(), while the primary waits for listen_fd() to become readable and calls
 * accept_hand_over(). Each argument is sent with a NUL after it, and closing the connection ends
 * the message.
 */
#include "shell/single_instance_guard.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "infra/io_error.hpp"

namespace tolvane::shell {
namespace {

// 20 attempts with 50 ms of sleep after each failure give the primary about one second to start
// listening.
constexpr int CONNECT_ATTEMPTS = 20;
constexpr auto CONNECT_RETRY = std::chrono::milliseconds(50);

// sun_path holds the path and its terminating NUL.
constexpr std::size_t MAX_SOCKET_PATH_BYTES = sizeof(sockaddr_un::sun_path) - 1;

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() > MAX_SOCKET_PATH_BYTES) {
        // A bare ENAMETOOLONG would not tell the user which folder to shorten.
        return std::unexpected(IoError::custom(
            IoErrorKind::InvalidFilename, "The runtime folder " + path.parent_path().string() +
                                              " is too long for a socket path (at most " +
                                              std::to_string(MAX_SOCKET_PATH_BYTES) + " bytes)"));
    }
    // The size check left room for the NUL, which the + 1 copies along: a 107-byte path fills 108
    // bytes.
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::filesystem::path SingleInstanceGuard::default_runtime_dir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is passed over: the folder would depend on where each launch was started,
    // and two launches could miss each other.
    if (runtime != nullptr && runtime[0] == '/') return runtime;
    return std::filesystem::temp_directory_path() / ("tolvane-" + std::to_string(::getuid()));
}

SingleInstanceGuard::SingleInstanceGuard(int lock_fd, int listen_fd,
                                         std::filesystem::path socket_path)
    : m_lock_fd(lock_fd), m_listen_fd(listen_fd), m_socket_path(std::move(socket_path)) {}

// The source is left with -1 in both fields, so its destructor neither closes the descriptors nor
// removes the socket file.
SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&& other) noexcept
    : m_lock_fd(std::exchange(other.m_lock_fd, -1)),
      m_listen_fd(std::exchange(other.m_listen_fd, -1)),
      m_socket_path(std::move(other.m_socket_path)) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    // The socket file goes while the lock is still held. Released earlier, the lock could pass to
    // a new launch whose fresh socket file would then be removed here.
    if (m_listen_fd >= 0) {
        close_fd(m_listen_fd);
        std::error_code ignored;
        std::filesystem::remove(m_socket_path, ignored);
    }
    close_fd(m_lock_fd);
}

Result<SingleInstanceGuard> SingleInstanceGuard::acquire(const std::filesystem::path& runtime_dir,
                                                         std::string_view name) {
    const auto lock_path = runtime_dir / (std::string(name) + ".lock");
    const auto socket_path = runtime_dir / (std::string(name) + ".sock");
    // Checked before anything is created, so a folder too deep for the socket keeps nothing of
    // ours.
    const sockaddr_un address = TRY(socket_address(socket_path));
    std::error_code created;
    std::filesystem::create_directories(runtime_dir, created);
    if (created) return std::unexpected(IoError::from_os(created.value()));

    int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) return std::unexpected(IoError::from_errno());
    // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK, which is the normal secondary case
    // and no error. The lock lasts as long as this descriptor stays open, so the guard keeps it.
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(lock_fd);
        if (error != EWOULDBLOCK) return std::unexpected(IoError::from_os(error));
        return SingleInstanceGuard(-1, -1, socket_path);
    }

    // Holding the lock means any socket file left here belongs to a dead run.
    ::unlink(socket_path.c_str());
    int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd < 0 ||
        ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd, 8) != 0) {
        // Saved before the close calls, which may overwrite errno.
        int error = errno;
        if (listen_fd >= 0) ::close(listen_fd);
        ::close(lock_fd);
        return std::unexpected(IoError::from_os(error));
    }
    return SingleInstanceGuard(lock_fd, listen_fd, socket_path);
}

Result<void> SingleInstanceGuard::hand_over(const std::vector<std::string>& args) const {
    const sockaddr_un address = TRY(socket_address(m_socket_path));
    int error = 0;
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        // The primary binds right after taking the lock; a launch racing it waits briefly.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return std::unexpected(IoError::from_errno());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            std::string message;
            for (const std::string& arg : args) {
                message += arg;
                message += '\0';
            }
            std::string_view rest = message;
            while (!rest.empty()) {
                // MSG_NOSIGNAL turns a primary that closed early into an EPIPE error instead of a
                // SIGPIPE that would end this process. A partial send is normal, and the loop goes
                // on with the rest.
                ssize_t written = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
                if (written < 0 && errno == EINTR) continue;
                if (written < 0) {
                    error = errno;
                    ::close(fd);
                    return std::unexpected(IoError::from_os(error));
                }
                rest.remove_prefix(static_cast<std::size_t>(written));
            }
            ::close(fd);
            return {};
        }
        error = errno;
        ::close(fd);
        std::this_thread::sleep_for(CONNECT_RETRY);
    }
    return std::unexpected(IoError::from_os(error));
}

std::optional<std::vector<std::string>> SingleInstanceGuard::accept_hand_over() const {
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // A peer that connects and sends nothing makes recv fail after one second, which ends the loop
    // below.
    timeval timeout{.tv_sec = 1, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string message;
    char buffer[4096];
    while (true) {
        ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the sender's close, the normal end; an error or timeout also stops here and
        // keeps what has arrived.
        if (got <= 0) break;
        message.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        // The bytes a, NUL, b, c, NUL give "a" and "bc". Two NULs in a row give an empty argument,
        // and bytes after the last NUL are not returned.
        if (message[i] == '\0') {
            args.push_back(message.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

}  // namespace tolvane::shell
