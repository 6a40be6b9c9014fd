/*
 * Turns a checked plan and the request it came from into one store call, then answers with the
 * shot as stored. The plan carries the shot, range, items and cleared bindings, while the plain
 * fields are taken straight from the request. Both are joined into a single ShotUpsert, so the
 * store receives the parts together. The plan is consumed along the way; the request is only read.
 */
#include "mcp_socket/shot_upsert_writes.hpp"

#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/shot_entry.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::mcp_socket {
namespace {

// Must name each value that store_upsert copies into the field update: one left out here would be
// dropped whenever it is the only thing sent. A request with just a range or items gives false,
// and the fields then stay unset.
bool has_field_update(const wire::UpsertShotParams& r, const ShotUpsertPlan& plan) {
    return r.title || r.beat_description || r.prompt_text || r.style_id || r.framing ||
           r.camera_height || r.subject_placement || r.subject_pose || r.subject_scale ||
           r.style_asset_version_id || r.subject_asset_version_id || r.subject_reference_image_id ||
           r.location_asset_version_id || r.location_reference_image_id || r.chosen_generation_id ||
           plan.anchor_position;
}

storyboard::ShotUpsert store_upsert(const wire::UpsertShotParams& r, ShotUpsertPlan plan) {
    storyboard::ShotUpsert upsert{.project_id = r.project_id,
                                  .shot_id = std::move(plan.shot_id),
                                  .create = std::move(plan.create),
                                  .items = std::move(plan.items)};
    // The plan's shot id, create and items are already moved out at this point, so only its other
    // members may still be read.
    if (has_field_update(r, plan)) {
        upsert.fields = storyboard::UpdateStoryboardShotInput{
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
        };
    }
    // The anchor position is copied, not moved, as it may go into the field update and the range
    // alike.
    if (plan.range) {
        upsert.range = storyboard::UpdateStoryboardShotAnchorInput{
            .start_paragraph_id = std::move(plan.range->first),
            .end_paragraph_id = std::move(plan.range->second),
            .anchor_position = plan.anchor_position};
    }
    if (plan.clear) {
        upsert.clear = storyboard::ClearStoryboardShotBindingsInput{
            .subject = plan.clear->subject,
            .subject_image = plan.clear->subject_image,
            .location = plan.clear->location,
            .location_image = plan.clear->location_image};
    }
    return upsert;
}

}  // namespace

std::expected<wire::ShotsResult, BridgeError> apply_shot_upsert(
    storyboard::StoryboardDb& db, const wire::UpsertShotParams& request, ShotUpsertPlan plan,
    const Clock& clock) {
    // Copied before the plan is moved away, since the error mapping needs it afterwards; empty on
    // a create, which selects the mapping without a shot id.
    const std::optional<std::string> changed = plan.shot_id;
    auto shot = storyboard::upsert_shot(db, store_upsert(request, std::move(plan)), clock);
    if (!shot) {
        return std::unexpected(changed ? bridge_error_for_shot(shot.error(), *changed)
                                       : bridge_error_from_app_error(shot.error()));
    }
    ParagraphIdCache paragraphs;
    wire::Shot entry =
        TRY(build_shot_entry(db, request.project_id, std::move(*shot), paragraphs, nullptr));
    wire::ShotsResult result;
    result.shots.push_back(std::move(entry));
    return result;
}

}  // namespace tolvane::mcp_socket
