#pragma once
// Where generated audio ends up: the host may name a folder, through the
// sidecar's environment, into which each file is moved before its path is
// reported. Read once at start-up, never changed afterwards.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::mcp {

// The environment values the configuration reads; absent or not valid UTF-8
// is nullopt.
struct OutputEnvironment {
    std::optional<std::string> home;         // HOME, raw (it may be empty)
    std::optional<std::string> output_dir;   // TOLVANE_MCP_OUTPUT_DIR
    std::optional<std::string> output_mode;  // TOLVANE_MCP_OUTPUT_MODE

    static OutputEnvironment from_process();
};

struct OutputConfig {
    // Absent: files stay where the application wrote them.
    std::optional<std::filesystem::path> output_dir;
    // "files" is the only delivery there is; other recognised or unknown
    // values fall back to it with a warning.
    std::string mode = "files";

    // Never fails: an unusable folder means no relocation, an unusable mode "files".
    static OutputConfig from_env(const OutputEnvironment& environment);

    // Moves the file into the output folder (creating it) and returns the path
    // to report; unchanged without a folder. Only a regular file named
    // sess_*.wav with no other link, directly in a folder named as the
    // application's speech folder (tts_mcp, wherever the application's cache
    // folder is), is moved: the path comes from the bridge's answer, and
    // anything else is refused and left where it is. A rename that fails (another filesystem,
    // typically) becomes a copy and a removal of the source; when the copy
    // fails too, the rename's error is returned. A source left behind after a
    // good copy is only logged.
    std::expected<std::string, std::string> relocate(std::string_view generated) const;
};

}  // namespace tolvane::mcp
