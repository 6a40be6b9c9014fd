#pragma once
// Reading the process's environment variables as text.
//
// Threads: any (the environment is not written once the program runs).

#include <optional>
#include <string>

namespace tolvane {

// The environment variable's value, or nullopt when it is absent or not valid UTF-8.
std::optional<std::string> env_text(const char* name);

}  // namespace tolvane
