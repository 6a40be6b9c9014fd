/*
 * Runs a program to its end with its output going into one pipe, of which a bounded tail is kept.
 * run_child_process() opens the pipe, spawns, closes its own write end, reads to the end of the
 * stream and only then waits; waiting first could hang on a child blocked by a full pipe.
 */
#include "infra/child_process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "infra/process_spawn.hpp"
#include "infra/utf8.hpp"

namespace tolvane {
namespace {

// Owns one descriptor and closes it on every return path; close() resets it to -1, so an early
// close is not repeated by the destructor.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The last `limit` bytes of `text`, not starting inside a character.
void keep_tail(std::string& text, std::size_t limit) {
    text.erase(0, text.size() - utf8::suffix(text, limit).size());
}

std::string read_to_end(int fd, std::size_t limit) {
    std::string tail;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        tail.append(buffer, static_cast<std::size_t>(got));
        // Trimming only past twice the limit avoids moving bytes on every read: with a limit of
        // 8192, the tail passes 16384 before it is cut back to 8192 or slightly less.
        if (tail.size() > 2 * limit) keep_tail(tail, limit);
    }
    keep_tail(tail, limit);
    return tail;
}

std::unexpected<ChildProcessError> failed(ChildProcessError::Stage stage, int error) {
    return std::unexpected(ChildProcessError{stage, std::strerror(error)});
}

}  // namespace

std::expected<ChildEnd, ChildProcessError> run_child_process(const ChildRun& run) {
    using Stage = ChildProcessError::Stage;
    if (run.argv.empty()) return std::unexpected(ChildProcessError{Stage::Start, "no program"});
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return failed(Stage::Start, errno);
    Fd read_end(pipe_fds[0]);
    Fd write_end(pipe_fds[1]);
    SpawnFileActions spawn;
    spawn.add_open(STDIN_FILENO, "/dev/null", O_RDONLY);
    if (run.standard_output == ChildOutput::Collect) {
        spawn.add_dup2(write_end.fd, STDOUT_FILENO);
    } else {
        spawn.add_open(STDOUT_FILENO, "/dev/null", O_WRONLY);
    }
    spawn.add_dup2(write_end.fd, STDERR_FILENO);

    const auto spawned = spawn_process(run.argv, &spawn);
    if (!spawned) return failed(Stage::Start, spawned.error());
    const pid_t pid = *spawned;
    // The read below sees the end of the stream only once no write end is open, this process's own
    // included.
    write_end.close();

    ChildEnd end{.status = 0, .output_tail = read_to_end(read_end.fd, run.tail_bytes)};
    while (::waitpid(pid, &end.status, 0) < 0) {
        if (errno != EINTR) return failed(Stage::Wait, errno);
    }
    return end;
}

}  // namespace tolvane
