/*
 * Runs a program with one pipe for its output and one for its errors, passing on what arrives.
 * stream_child_process() makes the pipes, spawns, closes its own write ends and lets pump() poll
 * both read ends before it collects the status with waitpid. Both are watched together because
 * reading one to its end first could leave the child blocked on the other's full pipe.
 */
#include "infra/child_stream.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "infra/file_descriptor.hpp"
#include "infra/process_spawn.hpp"

namespace tolvane {
namespace {

using Stage = ChildProcessError::Stage;

std::unexpected<ChildProcessError> failed(Stage stage, int error) {
    return std::unexpected(ChildProcessError{stage, std::strerror(error)});
}

struct Pipe {
    infra::FileDescriptor read_end{-1};
    infra::FileDescriptor write_end{-1};
};

std::expected<Pipe, int> make_pipe() {
    int fds[2];
    // Close-on-exec keeps these descriptors out of started programs; the copies that dup2 makes
    // for the child's standard streams do not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
    return Pipe{infra::FileDescriptor(fds[0]), infra::FileDescriptor(fds[1])};
}

// Reads whatever both streams offer until each has ended, handing every chunk on.
void pump(infra::FileDescriptor& out, infra::FileDescriptor& err, const ChildStreamSinks& sinks) {
    std::array<char, 65536> buffer;
    while (out.is_open() || err.is_open()) {
        std::array<pollfd, 2> watched{pollfd{.fd = out.get(), .events = POLLIN, .revents = 0},
                                      pollfd{.fd = err.get(), .events = POLLIN, .revents = 0}};
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        const auto drain = [&](const pollfd& entry, infra::FileDescriptor& fd,
                               const std::function<void(std::string_view)>& sink) {
            // Any event leads to a read, not only POLLIN: a closed writer may show as POLLHUP
            // alone, and it is the read of 0 bytes that closes the stream.
            if (entry.fd < 0 || entry.revents == 0) return;
            const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (got <= 0) {
                (void)fd.close();
                return;
            }
            // The view points into the buffer that the next read overwrites, so a sink must copy
            // what it wants to keep.
            if (sink) sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        };
        drain(watched[0], out, sinks.standard_output);
        drain(watched[1], err, sinks.standard_error);
    }
}

}  // namespace

std::expected<int, ChildProcessError> stream_child_process(const std::vector<std::string>& argv,
                                                           const ChildStreamSinks& sinks) {
    if (argv.empty()) return std::unexpected(ChildProcessError{Stage::Start, "no program"});
    auto out = make_pipe();
    if (!out) return failed(Stage::Start, out.error());
    auto err = make_pipe();
    if (!err) return failed(Stage::Start, err.error());
    SpawnFileActions spawn;
    spawn.add_open(STDIN_FILENO, "/dev/null", O_RDONLY);
    spawn.add_dup2(out->write_end.get(), STDOUT_FILENO);
    spawn.add_dup2(err->write_end.get(), STDERR_FILENO);

    const auto spawned = spawn_process(argv, &spawn);
    if (!spawned) return failed(Stage::Start, spawned.error());
    (void)out->write_end.close();
    (void)err->write_end.close();

    // The write ends must be closed by now: one left open here would keep its stream from ever
    // ending.
    pump(out->read_end, err->read_end, sinks);
    int status = 0;
    while (::waitpid(*spawned, &status, 0) < 0) {
        if (errno != EINTR) return failed(Stage::Wait, errno);
    }
    return status;
}

}  // namespace tolvane
