#pragma once
// The sidecar's MCP handler: the bridge client, the default voice, the output
// settings and the registry of the 24 tools, built once before the session
// starts and only read afterwards, from any thread.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "programs/tolvane-mcp/output_config.hpp"
#include "programs/tolvane-mcp/tool_registry.hpp"
#include "programs/tolvane-mcp/uds_client.hpp"

namespace tolvane::mcp {

inline constexpr std::string_view SERVER_NAME = "tolvane-mcp";
inline constexpr std::string_view SERVER_VERSION = "0.1.0";

class Sidecar {
public:
    Sidecar(std::shared_ptr<UdsClient> client, std::string default_voice,
            std::shared_ptr<const OutputConfig> output);

    // The initialize result: the given protocol version, the three empty
    // capabilities, the server's name and version and the instructions.
    nlohmann::json server_description(std::string_view protocol_version) const;

    const ToolRegistry& tools() const { return m_tools; }
    UdsClient& client() const { return *m_client; }

private:
    std::shared_ptr<UdsClient> m_client;
    ToolRegistry m_tools;
};

}  // namespace tolvane::mcp
