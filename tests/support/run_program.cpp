/*
 * Spawns a program, drains its output through one pipe, then reaps it. Reading comes before
 * waiting because a child blocked on a full pipe would never exit. When the pipe or the spawn
 * fails, the output holds the system's error text and the exit code stays -1.
 */
#include "support/run_program.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tolvane::testing {

namespace {

// The pointers borrow from the texts, which must stay alive and unchanged until the spawn; the
// closing null ends the list as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extra_environment) {
    ProgramRun run;
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
    auto argument_pointers = pointers(arguments);
    auto environment_pointers = pointers(environment);

    int pipe_ends[2];
    // Close-on-exec drops the original ends in the child, while the copies dup2 makes on standard
    // output and error stay open.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        run.output = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    pid_t pid = 0;
    // The first argument is used as a path, without a search of PATH. Errors come back as the
    // return value, not in errno.
    const int spawned = posix_spawn(&pid, argument_pointers[0], &actions, nullptr,
                                    argument_pointers.data(), environment_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this writing end, the read loop below would never meet the end of the
    // file.
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        run.output = std::strerror(spawned);
        return run;
    }

    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        if (got > 0) {
            run.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_ends[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is no normal exit, so the code keeps its -1.
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

}  // namespace tolvane::testing
