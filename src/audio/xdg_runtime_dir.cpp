#include "audio/xdg_runtime_dir.hpp"

#include <unistd.h>

#include <cstdlib>

#include "infra/utf8.hpp"

namespace tolvane::audio {

std::string resolve_xdg_runtime_dir() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value != nullptr && utf8::is_valid(value)) return value;
    // The uid the process runs as owns the sound server's socket; the login
    // uid differs under su or sudo and is unset in containers.
    return "/run/user/" + std::to_string(::getuid());
}

}  // namespace tolvane::audio
