/*
 * Starts a program with pipes on its standard input and output, and later stops it by closing that
 * input. start_program blocks until the first line or the end of the output, and the caller then
 * holds the pid and the input descriptor until stop_and_wait.
 */
#include "support/started_program.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolvane::testing {

StartedProgram start_program(const std::vector<std::string>& argv, ErrorOutput errors) {
    int to_child[2];
    int from_child[2];
    EXPECT_EQ(pipe(to_child), 0);
    EXPECT_EQ(pipe(from_child), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    if (errors == ErrorOutput::WithFirstLine) {
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDERR_FILENO);
    }
    // If the child kept its copy of this writing end, closing the parent's would never bring it an
    // end of file.
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers;
    for (auto& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    StartedProgram program;
    EXPECT_EQ(posix_spawn(&program.pid, pointers[0], &actions, nullptr, pointers.data(), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    // With the parent's copy closed, a program that exits without printing a newline still ends
    // the read loop.
    close(from_child[1]);
    program.stdin_fd = to_child[1];
    char byte = 0;
    while (read(from_child[0], &byte, 1) == 1 && byte != '\n') program.first_line += byte;
    close(from_child[0]);
    return program;
}

int stop_and_wait(StartedProgram& program) {
    if (program.stdin_fd >= 0) close(program.stdin_fd);
    // Marks the descriptor as closed, so a second call cannot close an unrelated one that reused
    // the number.
    program.stdin_fd = -1;
    int status = 0;
    // A pid of -1 would make waitpid wait for any child, so it is turned away first.
    if (program.pid < 0 || waitpid(program.pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tolvane::testing
