#pragma once
// One program run to its end without a shell, its standard output and error
// handed to the caller chunk by chunk as the program writes them (never
// gathered here), standard input reading /dev/null. For runs whose output is
// read while they go: progress lines, listings too long for a tail.
//
// Errors: the stage that failed (starting, waiting) and the system's words; a
// failed read of a stream ends that stream only.
// Blocking (waits for the child): for the blocking pool. The sinks are called
// on the calling thread, in the order the chunks arrive.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/child_process.hpp"
#include "infra/result.hpp"

namespace tolvane {

struct ChildStreamSinks {
    std::function<void(std::string_view chunk)> standard_output;
    std::function<void(std::string_view chunk)> standard_error;
};

// waitpid's status of the ended program (read it with ExitStatus).
std::expected<int, ChildProcessError> stream_child_process(const std::vector<std::string>& argv,
                                                           const ChildStreamSinks& sinks);

}  // namespace tolvane
