/*
 * Turns environment variables into the sidecar's settings in two steps: from_process collects them
 * as optionals, and from fills in the fallbacks. The second step takes the environment as an
 * argument, so it also works on a SidecarEnvironment filled by hand.
 */
#include "programs/tolvane-mcp/sidecar_config.hpp"

#include <cstdlib>

#include "infra/utf8.hpp"
#include "mcp_wire/mcp_socket_path.hpp"
#include "mcp_wire/records/health_records.hpp"

namespace tolvane::mcp {

SidecarEnvironment SidecarEnvironment::from_process() {
    SidecarEnvironment out;
    if (const char* base = std::getenv("TOLVANE_MCP_BASE_PATH")) out.base_path = base;
    const char* voice = std::getenv("TOLVANE_DEFAULT_VOICE");
    // A voice that is not valid UTF-8 counts as unset, so from picks the fallback; the voice
    // travels in JSON, which has to be UTF-8.
    if (voice != nullptr && utf8::is_valid(voice)) out.default_voice = voice;
    out.output = OutputEnvironment::from_process();
    return out;
}

SidecarConfig SidecarConfig::from(const SidecarEnvironment& environment) {
    SidecarConfig out;
    out.socket_path = environment.base_path ? std::filesystem::path(*environment.base_path)
                                            : mcp_wire::mcp_socket_path();
    out.default_voice = environment.default_voice && !environment.default_voice->empty()
                            ? *environment.default_voice
                            : std::string(wire::DEFAULT_VOICE_FALLBACK);
    out.output = OutputConfig::from_env(environment.output);
    return out;
}

}  // namespace tolvane::mcp
