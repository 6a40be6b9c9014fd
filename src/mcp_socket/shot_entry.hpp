#pragma once
// A stored shot as the shot routes answer it: its items, the status its
// paragraph range has in the document as it stands now and, for a listing
// that asks for them, its generated stills and its image run's registry entry.
//
// Threads: any bridge worker; reads the project database and the documents'
// sidecars, writes nothing.

#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

#include "documents/paragraph_ids.hpp"
#include "infra/sqlite.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/run_snapshot.hpp"
#include "mcp_wire/records/shot_records.hpp"
#include "storyboard/shot_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {

// A document's addressable paragraph ids by its stored path, so one answer
// reads each document's sidecar at most once however many of its shots it holds.
using ParagraphIdCache = std::unordered_map<std::string, project::tiptap::ParagraphIdSet>;

// "anchored" when both ends of the range are paragraphs of the document now,
// else "orphaned" (a document without a sidecar included). With the shot
// image runs (taken before the shot was read) the entry carries
// `generations` (newest first) and `pending_job`; without them it carries
// neither. Store failures go through bridge_error_for_shot.
std::expected<wire::Shot, BridgeError> build_shot_entry(storyboard::StoryboardDb& db,
                                                        std::string_view project_id,
                                                        storyboard::StoryboardShot shot,
                                                        ParagraphIdCache& paragraphs,
                                                        const RunSnapshot* runs);

}  // namespace tolvane::mcp_socket
