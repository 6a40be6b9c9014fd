#pragma once
// /v1/projects (GET, POST, PATCH, DELETE) and PATCH /v1/projects/settings:
// an agent lists, creates, renames and deletes projects and changes a
// project's settings through the project store. Each success of a change
// sends one notification (project, or settings). A project with a background
// run still running is not deleted.
//
// Threads: a bridge worker; never fails (every failure is an answer).

#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

BridgeResponse list_projects(const BridgeState& state, const BridgeRequest& request);
BridgeResponse create_project(const BridgeState& state, const BridgeRequest& request);
BridgeResponse update_project(const BridgeState& state, const BridgeRequest& request);
BridgeResponse delete_project(const BridgeState& state, const BridgeRequest& request);
BridgeResponse set_project_settings(const BridgeState& state, const BridgeRequest& request);

}  // namespace tolvane::mcp_socket
