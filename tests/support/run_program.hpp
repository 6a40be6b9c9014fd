#pragma once
// Runs a program for a test: an argument vector (no shell), the test's own
// environment plus a few variables, standard output and error captured together.

#include <string>
#include <vector>

namespace tolvane::testing {

struct ProgramRun {
    int exit_code = -1;  // -1 when the program could not be started or died of a signal
    std::string output;
};

ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extra_environment = {});

}  // namespace tolvane::testing
