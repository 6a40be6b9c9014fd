#pragma once
// Runs a call in a child process of the test and answers the text the call
// returned there, or "killed by SIG{NAME}" when the child died of a signal:
// a call that can bring the process down fails its own case, with the signal
// named, instead of ending the whole test program.

#include <functional>
#include <string>

namespace tolvane::testing {

std::string answer_in_child(const std::function<std::string()>& call);

}  // namespace tolvane::testing
