/*
 * Registers get_health, a tool without arguments that requests GET /healthz from the application
 * on each call. The lambda holds its own shared pointer, so the client outlives this function.
 */
#include "programs/tolvane-mcp/records/file_records.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

void add_health_tool(ToolRegistry& registry, std::shared_ptr<UdsClient> client) {
    using records::HealthResult;
    registry.add(parameterless_route<HealthResult>(
        "get_health", [client]() -> std::expected<HealthResult, McpError> {
            auto health = mapped(client->call_expecting_200<records::HealthResponse>(
                "GET", "/healthz", std::nullopt, "healthz"));
            if (!health) return std::unexpected(std::move(health).error());
            // The braces fill HealthResult by position, so its member order matters here.
            return HealthResult{std::move(health->user_id), std::move(health->default_voice),
                                health->engine_ready, std::move(health->capabilities)};
        }));
}

}  // namespace tolvane::mcp
