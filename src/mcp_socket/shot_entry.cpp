/*
 * Builds the wire form of a stored shot. build_shot_entry reads the shot's rows, stops at the
 * first read that fails, and passes them to shot_entry, which adds the anchor status and assembles
 * the answer without touching the database. The run snapshot pointer decides in both functions
 * whether stills and the pending job take part. The paragraph cache belongs to the caller, who
 * passes the same one for each shot of an answer.
 */
#include "mcp_socket/shot_entry.hpp"

#include <filesystem>
#include <utility>

#include "documents/sidecar_paragraphs.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/shot_generation.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {
namespace {

wire::ShotItem to_item_entry(storyboard::StoryboardShotItem item) {
    return wire::ShotItem{
        .item_id = std::move(item.id),
        .asset_id = std::move(item.asset_id),
        .asset_version_id = std::move(item.asset_version_id),
        .reference_image_id = std::move(item.reference_image_id),
        .role = std::move(item.role),
        .sort_order = item.sort_order,
        .placement = std::move(item.placement),
        .pose = std::move(item.pose),
    };
}

// The first request for a path reads its ids and later ones reuse them, an empty set included. The
// key is the path alone, so one cache must not serve two projects. The returned reference stays
// valid when other paths are added, because an unordered_map does not move its elements on a
// rehash.
const project::tiptap::ParagraphIdSet& paragraph_ids(ParagraphIdCache& cache,
                                                     std::string_view project_id,
                                                     const std::string& file_path) {
    auto [at, inserted] = cache.try_emplace(file_path);
    if (inserted) at->second = project::tiptap::paragraph_id_set(project_id, file_path);
    return at->second;
}

}  // namespace

wire::Shot shot_entry(std::string_view project_id, storyboard::StoryboardShot shot, ShotRows rows,
                      const std::filesystem::path& shot_images, ParagraphIdCache& paragraphs,
                      const RunSnapshot* runs) {
    std::vector<wire::ShotItem> item_entries;
    item_entries.reserve(rows.items.size());
    for (auto& item : rows.items) item_entries.push_back(to_item_entry(std::move(item)));

    // The path, the paragraph ids and the shot id are all used before the return statement below
    // moves the strings out of the shot.
    const auto& ids = paragraph_ids(paragraphs, project_id, shot.file_path);
    const bool anchored =
        ids.contains(shot.start_paragraph_id) && ids.contains(shot.end_paragraph_id);

    std::optional<std::vector<wire::ShotGeneration>> generations;
    std::optional<wire::PendingJob> pending_job;
    if (runs != nullptr) {
        pending_job = runs->pending_job(shot.id);
        // Set even when the shot has no stills, so an answer with runs carries an empty list,
        // while one without runs carries no list at all.
        generations.emplace();
        if (rows.stills && !rows.stills->empty()) {
            generations->reserve(rows.stills->size());
            for (auto& row : *rows.stills)
                generations->push_back(to_shot_generation_under(shot_images, std::move(row)));
        }
    }

    return wire::Shot{
        .shot_id = std::move(shot.id),
        .file_path = std::move(shot.file_path),
        .start_paragraph_id = std::move(shot.start_paragraph_id),
        .end_paragraph_id = std::move(shot.end_paragraph_id),
        .anchor_position = std::move(shot.anchor_position),
        .title = std::move(shot.title),
        .beat_description = std::move(shot.beat_description),
        .prompt_text = std::move(shot.prompt_text),
        .style_id = std::move(shot.style_id),
        .framing = std::move(shot.framing),
        .camera_height = std::move(shot.camera_height),
        .subject_placement = std::move(shot.subject_placement),
        .subject_pose = std::move(shot.subject_pose),
        .subject_scale = std::move(shot.subject_scale),
        .style_asset_version_id = std::move(shot.style_asset_version_id),
        .subject_asset_version_id = std::move(shot.subject_asset_version_id),
        .subject_reference_image_id = std::move(shot.subject_reference_image_id),
        .location_asset_version_id = std::move(shot.location_asset_version_id),
        .location_reference_image_id = std::move(shot.location_reference_image_id),
        .chosen_generation_id = std::move(shot.chosen_generation_id),
        .status = anchored ? "anchored" : "orphaned",
        .sort_order = shot.sort_order,
        .created_at = std::move(shot.created_at),
        .updated_at = std::move(shot.updated_at),
        .items = std::move(item_entries),
        .generations = std::move(generations),
        .pending_job = std::move(pending_job),
    };
}

// The snapshot in `runs` has to be older than the rows read here: a run that ends in between then
// still shows as running beside its finished still, instead of as done beside an unfinished one.
std::expected<wire::Shot, BridgeError> build_shot_entry(storyboard::StoryboardDb& db,
                                                        std::string_view project_id,
                                                        storyboard::StoryboardShot shot,
                                                        ParagraphIdCache& paragraphs,
                                                        const RunSnapshot* runs) {
    ShotRows rows;
    auto items = storyboard::list_shot_items(db, project_id, shot.id);
    if (!items) return std::unexpected(bridge_error_for_shot(items.error(), shot.id));
    rows.items = std::move(*items);
    // Without runs the entry shows no stills, so the query is skipped and rows.stills stays unset.
    if (runs != nullptr) {
        auto stills = storyboard::query_shot_generations(db, project_id, shot.id);
        if (!stills) return std::unexpected(bridge_error_for_shot(stills.error(), shot.id));
        rows.stills = std::move(*stills);
    }
    // The shot is given up only here, since the reads and their error mapping above need its id.
    return shot_entry(project_id, std::move(shot), std::move(rows),
                      storyboard::shot_images_dir(project_id), paragraphs, runs);
}

}  // namespace tolvane::mcp_socket
