#pragma once
// A program a test starts and stops itself, as the run command starts a
// stand-in: an argument vector (no shell), standard input a pipe whose closing
// asks the program to stop, and the first line it printed (the "listening on"
// line), read before start_program returns.
//
// The line is read up to its newline and the read end then closed, so a
// program that writes on after it must cope with a closed pipe.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tolvane::testing {

struct StartedProgram {
    pid_t pid = -1;
    int stdin_fd = -1;
    std::string first_line;
};

// Where the program's standard error goes: to the test's own, or into the
// pipe the first line is read from, for a program that refuses its options
// there and exits.
enum class ErrorOutput { Inherited, WithFirstLine };

// Fails the calling test when the program cannot be started.
StartedProgram start_program(const std::vector<std::string>& argv,
                             ErrorOutput errors = ErrorOutput::Inherited);

// Closes the program's standard input and waits for it; its exit code, or -1
// when it died of a signal.
int stop_and_wait(StartedProgram& program);

}  // namespace tolvane::testing
