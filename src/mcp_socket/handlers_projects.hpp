#pragma once
// /v1/projects (GET, POST, PATCH, DELETE) and PATCH /v1/projects/settings:
// an agent lists, creates, renames and deletes projects and changes a
// project's settings through the project store. Each success of a change
// sends one notification (project, or settings). A project with a background
// run still running is not deleted.
//
// Threads: a bridge worker, in the frame of tool_call.hpp; every failure is a
// BridgeError the frame answers with.

#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

ToolOutcome list_projects(const BridgeState& state, const BridgeRequest& request,
                          const AdmittedCall& call);
ToolOutcome create_project(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall& call);
ToolOutcome update_project(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall& call);
ToolOutcome delete_project(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall& call);
ToolOutcome set_project_settings(const BridgeState& state, const BridgeRequest& request,
                                 const AdmittedCall& call);

}  // namespace tolvane::mcp_socket
