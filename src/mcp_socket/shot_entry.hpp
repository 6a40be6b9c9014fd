#pragma once
// A stored shot as the shot routes answer it: its items, the status its
// paragraph range has in the document as it stands now and, for a listing
// that asks for them, its generated stills and its image run's registry entry.
//
// Threads: any bridge worker; reads the project database and the documents'
// sidecars, writes nothing.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/paragraph_ids.hpp"
#include "infra/sqlite.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/run_snapshot.hpp"
#include "mcp_wire/records/shot_records.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/shot_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {

// A document's addressable paragraph ids by its stored path, so one answer
// reads each document's sidecar at most once however many of its shots it holds.
using ParagraphIdCache = std::unordered_map<std::string, project::tiptap::ParagraphIdSet>;

// The rows of a shot that its entry shows: its items, and its stills (newest
// first) when the entry carries them.
struct ShotRows {
    std::vector<storyboard::StoryboardShotItem> items;
    std::optional<std::vector<storyboard::StoryboardShotGeneration>> stills;
};

// "anchored" when both ends of the range are paragraphs of the document now,
// else "orphaned" (a document without a sidecar included). With the shot
// image runs (taken before the shot was read) the entry carries
// `generations` and `pending_job`, which the rows' stills must then hold;
// without them it carries neither. The stills' paths are joined under
// `shot_images`, the project's storyboard::shot_images_dir. Never fails.
wire::Shot shot_entry(std::string_view project_id, storyboard::StoryboardShot shot, ShotRows rows,
                      const std::filesystem::path& shot_images, ParagraphIdCache& paragraphs,
                      const RunSnapshot* runs);

// The entry of one shot, its rows read on `db` (its stills only with the
// runs). Store failures go through bridge_error_for_shot.
std::expected<wire::Shot, BridgeError> build_shot_entry(storyboard::StoryboardDb& db,
                                                        std::string_view project_id,
                                                        storyboard::StoryboardShot shot,
                                                        ParagraphIdCache& paragraphs,
                                                        const RunSnapshot* runs);

}  // namespace tolvane::mcp_socket
