/*
 * Runs the call in a forked child that sends its text back through a pipe, then turns the child's
 * end into the answer. The parent reads the pipe to its end before it waits for the child: a text
 * larger than the pipe holds would otherwise leave the child blocked in write and the parent in
 * waitpid.
 */
#include "support/answer_in_child.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tolvane::testing {

std::string answer_in_child(const std::function<std::string()>& call) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) return std::string("fork: ") + std::strerror(errno);
    if (pid == 0) {
        ::close(pipe_ends[0]);
        const std::string text = call();
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t step = ::write(pipe_ends[1], text.data() + sent, text.size() - sent);
            // A failed write ends the child with status 2, so the parent answers "exited with 2"
            // and drops whatever part it had read.
            if (step <= 0) ::_exit(2);
            sent += static_cast<std::size_t>(step);
        }
        // The parent's objects (its folders, its mounts) are the parent's to end.
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return std::string("killed by SIG") + ::sigabbrev_np(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "exited with " + std::to_string(WEXITSTATUS(status));
    return answer;
}

}  // namespace tolvane::testing
