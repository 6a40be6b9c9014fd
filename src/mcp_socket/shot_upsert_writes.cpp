#include "mcp_socket/shot_upsert_writes.hpp"

#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/shot_entry.hpp"
#include "project/project_db.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::mcp_socket {
namespace {

using storyboard::StoryboardShotItem;

struct ItemOperations {
    std::vector<std::string> deletes;
    // Item id, new version id.
    std::vector<std::pair<std::string, std::string>> swaps;
    std::vector<const ResolvedShotItem*> adds;
};

const ResolvedShotItem* first_with_asset(const std::vector<ResolvedShotItem>& wanted,
                                         const std::string& asset_id) {
    for (const auto& item : wanted) {
        if (item.asset_id == asset_id) return &item;
    }
    return nullptr;
}

// Deletes come before adds so that one asset is never bound twice to the
// shot, even for a moment; an item whose role changes is re-added after the
// others, then the new items follow in request order.
ItemOperations plan_items(const std::vector<StoryboardShotItem>& current,
                          const std::vector<ResolvedShotItem>& wanted) {
    ItemOperations operations;
    for (const auto& item : current) {
        const ResolvedShotItem* match = first_with_asset(wanted, item.asset_id);
        if (match == nullptr) {
            operations.deletes.push_back(item.id);
        } else if (match->role != item.role) {
            operations.deletes.push_back(item.id);
            operations.adds.push_back(match);
        } else if (match->asset_version_id != item.asset_version_id) {
            operations.swaps.emplace_back(item.id, match->asset_version_id);
        }
    }
    for (const auto& item : wanted) {
        bool bound = false;
        for (const auto& existing : current) bound = bound || existing.asset_id == item.asset_id;
        if (!bound) operations.adds.push_back(&item);
    }
    return operations;
}

bool has_field_update(const wire::UpsertShotParams& r, const ShotUpsertPlan& plan) {
    return r.title || r.beat_description || r.prompt_text || r.style_id || r.framing ||
           r.camera_height || r.subject_placement || r.subject_pose || r.subject_scale ||
           r.style_asset_version_id || r.subject_asset_version_id || r.subject_reference_image_id ||
           r.location_asset_version_id || r.location_reference_image_id || r.chosen_generation_id ||
           plan.anchor_position;
}

Result<void> replace_items(const std::string& project_id, const std::string& shot_id,
                           const std::vector<ResolvedShotItem>& wanted, const Clock& clock) {
    auto db = TRY(project::open_project_db(project_id));
    const auto current = TRY(storyboard::list_shot_items(db, project_id, shot_id));
    const ItemOperations operations = plan_items(current, wanted);
    for (const auto& item_id : operations.deletes) {
        TRY(storyboard::delete_shot_item(project_id, item_id));
    }
    for (const auto& [item_id, version_id] : operations.swaps) {
        TRY(storyboard::update_shot_item(
            {.project_id = project_id, .item_id = item_id, .asset_version_id = version_id}));
    }
    for (const ResolvedShotItem* item : operations.adds) {
        TRY(storyboard::add_shot_item({.project_id = project_id,
                                       .shot_id = shot_id,
                                       .asset_id = item->asset_id,
                                       .asset_version_id = item->asset_version_id,
                                       .role = item->role},
                                      clock));
    }
    return {};
}

Result<void> write_upsert(const wire::UpsertShotParams& r, const ShotUpsertPlan& plan,
                          const Clock& clock) {
    if (has_field_update(r, plan)) {
        TRY(storyboard::update_shot(
            {
                .project_id = r.project_id,
                .shot_id = plan.shot_id,
                .title = r.title,
                .beat_description = r.beat_description,
                .prompt_text = r.prompt_text,
                .style_id = r.style_id,
                .framing = r.framing,
                .camera_height = r.camera_height,
                .subject_placement = r.subject_placement,
                .subject_pose = r.subject_pose,
                .subject_scale = r.subject_scale,
                .style_asset_version_id = r.style_asset_version_id,
                .subject_asset_version_id = r.subject_asset_version_id,
                .subject_reference_image_id = r.subject_reference_image_id,
                .location_asset_version_id = r.location_asset_version_id,
                .location_reference_image_id = r.location_reference_image_id,
                .chosen_generation_id = r.chosen_generation_id,
                .anchor_position = plan.anchor_position,
            },
            clock));
    }
    if (plan.range) {
        TRY(storyboard::update_shot_anchor({.project_id = r.project_id,
                                            .shot_id = plan.shot_id,
                                            .start_paragraph_id = plan.range->first,
                                            .end_paragraph_id = plan.range->second,
                                            .anchor_position = plan.anchor_position},
                                           clock));
    }
    if (plan.clear) {
        TRY(storyboard::clear_shot_bindings({.project_id = r.project_id,
                                             .shot_id = plan.shot_id,
                                             .subject = plan.clear->subject,
                                             .subject_image = plan.clear->subject_image,
                                             .location = plan.clear->location,
                                             .location_image = plan.clear->location_image},
                                            clock));
    }
    if (plan.items) TRY(replace_items(r.project_id, plan.shot_id, *plan.items, clock));
    return {};
}

}  // namespace

std::expected<wire::ShotsResult, BridgeError> apply_shot_upsert(
    const wire::UpsertShotParams& request, const ShotUpsertPlan& plan, const Clock& clock) {
    if (auto written = write_upsert(request, plan, clock); !written) {
        return std::unexpected(bridge_error_for_shot(written.error(), plan.shot_id));
    }
    auto shot = storyboard::load_shot(request.project_id, plan.shot_id);
    if (!shot) return std::unexpected(bridge_error_for_shot(shot.error(), plan.shot_id));
    auto db = project::open_project_db(request.project_id);
    if (!db) return std::unexpected(bridge_error_from_app_error(db.error()));
    ParagraphIdCache paragraphs;
    wire::Shot entry =
        TRY(build_shot_entry(*db, request.project_id, std::move(*shot), paragraphs, nullptr));
    wire::ShotsResult result;
    result.shots.push_back(std::move(entry));
    return result;
}

}  // namespace tolvane::mcp_socket
