#pragma once
// The checks of a shot upsert, in a fixed order so that one request always
// meets the same refusal, then the create or the change itself and the answer
// read back. Those that read the store, the writes and the answer run in the
// storyboard's one transaction (storyboard/storyboard_transaction.hpp), so a
// refused or failed request, even one whose answer cannot be read, leaves
// nothing behind, and no other write falls between a check and the write it
// allowed.
//
// Threads: a bridge worker. The caller holds the file lock when the request
// names a paragraph, so an anchor checked here is still there when written.

#include <expected>
#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_wire/records/shot_records.hpp"

namespace tolvane::mcp_socket {

std::expected<wire::ShotsResult, BridgeError> upsert_shot_checked(
    const wire::UpsertShotParams& request, const Clock& clock);

// The normalised path of a markdown document whose sidecar holds both
// paragraphs (the start checked first; their order is not). Refusals: those
// of resolve_bridge_path, 404 file_not_found {"file_path"}, 400 invalid_input
// for a folder, a document that is not ".md", one without a sidecar
// {"file_path"} and a missing paragraph {"file_path", "paragraph_id"}.
std::expected<std::string, BridgeError> check_shot_anchor(std::string_view project_id,
                                                          std::string_view file_path,
                                                          std::string_view start_paragraph_id,
                                                          std::string_view end_paragraph_id);

}  // namespace tolvane::mcp_socket
