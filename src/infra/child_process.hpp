#pragma once
// One program run to its end without a shell: `argv[0]` is the program's
// path, standard input reads /dev/null, standard error is collected and
// standard output is either collected with it or discarded. The collected
// text keeps its last `tail_bytes` bytes, cut at a character boundary; a
// program that writes a lot never holds more than twice that in memory.
//
// Errors: the stage that failed (starting, waiting) and the system's words.
// Blocking (waits for the child): for the blocking pool. Threads: any.

#include <cstddef>
#include <string>
#include <vector>

#include "infra/result.hpp"

namespace tolvane {

enum class ChildOutput { Discard, Collect };

struct ChildRun {
    std::vector<std::string> argv;
    ChildOutput standard_output = ChildOutput::Discard;
    std::size_t tail_bytes = 8192;
};

struct ChildEnd {
    // waitpid's status: read it with WIFEXITED / WEXITSTATUS / WTERMSIG.
    int status = 0;
    std::string output_tail;
};

struct ChildProcessError {
    enum class Stage { Start, Wait };
    Stage stage = Stage::Start;
    std::string reason;
};

std::expected<ChildEnd, ChildProcessError> run_child_process(const ChildRun& run);

}  // namespace tolvane
