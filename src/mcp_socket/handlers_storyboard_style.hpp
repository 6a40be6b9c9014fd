#pragma once
// PATCH /v1/storyboard/style-bible: an agent writes the project's style
// bible. The first call creates it from its medium; later calls change only
// the fields they send. Answers the whole bible as stored and sends one
// "assets" notification; a refused call stores nothing.
//
// Threads: a bridge worker, in the frame of tool_call.hpp; every failure is a
// BridgeError the frame answers with.

#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/records/style_bible_records.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

ToolOutcome set_style_bible(const BridgeState& state, const BridgeRequest& request,
                            const AdmittedCall& call);

// The bible as the routes answer it: the aspect as its word, no line key without a line.
wire::StyleBible style_bible_entry(const promptkit::StyleBible& bible);

}  // namespace tolvane::mcp_socket
