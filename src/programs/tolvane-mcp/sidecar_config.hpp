#pragma once
// The sidecar's configuration, read once from its environment at start-up and
// fixed for the life of the process. No arguments or files are read.

#include <filesystem>
#include <optional>
#include <string>

#include "programs/tolvane-mcp/output_config.hpp"

namespace tolvane::mcp {

struct SidecarEnvironment {
    std::optional<std::string> base_path;      // TOLVANE_MCP_BASE_PATH, raw bytes
    std::optional<std::string> default_voice;  // TOLVANE_DEFAULT_VOICE, when valid UTF-8
    OutputEnvironment output;

    static SidecarEnvironment from_process();
};

struct SidecarConfig {
    // TOLVANE_MCP_BASE_PATH verbatim when set (even empty), else the shared socket path.
    std::filesystem::path socket_path;
    // TOLVANE_DEFAULT_VOICE when non-empty, untrimmed; else "am_michael".
    std::string default_voice;
    OutputConfig output;

    static SidecarConfig from(const SidecarEnvironment& environment);
};

}  // namespace tolvane::mcp
