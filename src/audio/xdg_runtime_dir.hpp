#pragma once
// The XDG_RUNTIME_DIR handed to the system's speech programs and players, so
// that they reach the user's sound server also when the application was
// started without one in its environment.
//
// Errors: none. Threads: any; read afresh on every call.

#include <string>

namespace tolvane::audio {

// The environment's value when it is set and valid UTF-8; otherwise the
// runtime folder of the user the process runs as, "/run/user/{getuid()}".
std::string resolve_xdg_runtime_dir();

}  // namespace tolvane::audio
