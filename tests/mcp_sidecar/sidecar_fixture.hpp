/*
 * Builds a fake bridge around the test's handler, points a sidecar at that bridge's socket, and
 * sends it tools/call requests whose answers come back as a JSON value or an error.
 */
#pragma once
// A handler wired to a fake bridge, for tests that call tools the way the
// session does.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "answer_value.hpp"
#include "fake_bridge.hpp"
#include "programs/tolvane-mcp/request_dispatch.hpp"
#include "programs/tolvane-mcp/sidecar.hpp"

namespace tolvane::testing {

struct SidecarOnFakeBridge {
    explicit SidecarOnFakeBridge(LoopbackHttpServer::Handler handler, mcp::OutputConfig output = {},
                                 mcp::UdsClientOptions options = {})
        : bridge(std::move(handler)),
          sidecar(std::make_shared<mcp::UdsClient>(bridge.socket_path(), options), "am_default",
                  std::make_shared<const mcp::OutputConfig>(std::move(output))) {}

    std::expected<nlohmann::json, mcp::McpError> call(const std::string& tool,
                                                      nlohmann::json arguments) {
        nlohmann::json params = {{"name", tool}};
        // Null arguments leave the member out of the request, while an empty object is still sent
        // as {}.
        if (!arguments.is_null()) params["arguments"] = std::move(arguments);
        return answer_value(sidecar, "tools/call", params);
    }

    // Has to stay declared before sidecar, whose initializer reads bridge.socket_path();
    // destruction runs in reverse, so the sidecar goes first.
    FakeBridge bridge;
    mcp::Sidecar sidecar;
};

}  // namespace tolvane::testing
