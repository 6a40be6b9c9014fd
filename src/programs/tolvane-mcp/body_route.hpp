#pragma once
// A tool whose parameters travel unchanged as the JSON body of one bridge
// request, answered by the bridge's record.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/tool_registry.hpp"
#include "programs/tolvane-mcp/uds_client.hpp"

namespace tolvane::mcp {

// `method` and `target` are literals: the route keeps them for its lifetime.
template <class P, detail::ToolResultRecord R>
ToolRoute body_route(std::string name, std::shared_ptr<UdsClient> client, std::string_view method,
                     std::string_view target) {
    return tool_route<P, R>(std::move(name),
                            [client = std::move(client), method, target](const P& params) {
                                return mapped(client->send_json<R>(method, target, params));
                            });
}

}  // namespace tolvane::mcp
