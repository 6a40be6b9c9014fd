/*
 * Resolves a clip request into a complete plan before anything is rendered. One plan is filled
 * step by step, and later steps read what earlier ones stored: the workflow choice looks at the
 * loaded frames and reference roles, the reference filter needs the chosen workflow, and the
 * canvas follows the first frame. The order of the steps therefore matters. The first failure that
 * is returned ends the work, so no partial plan leaves.
 */
#include "imagegen/shot_video_plan.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/synthesize.hpp"
#include "comfy_workflows/tags.hpp"
#include "imagegen/random_seed.hpp"
#include "imagegen/shot_video_canvas.hpp"
#include "imagegen/video_frames.hpp"
#include "infra/file_bytes.hpp"
#include "infra/unicode_space.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_bindings.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/storyboard_db.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {
namespace {

using storyboard::ComfyQuality;
using storyboard::GenerateShotVideoInput;

// A still of any shot of the project (a last frame is usually the next
// shot's), rendered and on disk.
Result<VideoKeyframe> load_keyframe(storyboard::StoryboardDb& db, std::string_view project_id,
                                    std::string_view still_id, std::string_view which) {
    const std::optional<storyboard::StillKeyframeRow> row =
        TRY(storyboard::still_keyframe_row(db, project_id, still_id));
    if (!row) {
        return std::unexpected(AppError::invalid_input(
            fmt::format("the {} frame image is not in this project — pick another still", which)));
    }
    // Comes before the file name check, since a still in progress may have no file yet and the
    // user should hear that waiting can help.
    if (row->status != "rendered") {
        return std::unexpected(AppError::invalid_input(fmt::format(
            "the {} frame image is not rendered yet — wait for it, or pick another still", which)));
    }
    if (!row->image_path) {
        return std::unexpected(AppError::invalid_input(
            fmt::format("the {} frame image has no file on disk — pick another still", which)));
    }
    // Keeps the I/O error kind while adding which frame failed and what to do. An unreadable image
    // header goes through it as well, as InvalidData.
    auto unreadable = [which](IoErrorKind kind, const std::string& error) {
        return std::unexpected(AppError(IoError::custom(
            kind, fmt::format("{} frame image could not be read ({}) — pick another still", which,
                              error))));
    };
    // The folder comes from the still's own shot in the row, not from the shot being rendered,
    // because the two can differ.
    const auto file = TRY(storyboard::shot_media_path(project_id, row->shot_id, *row->image_path));
    auto bytes = read_file_bytes(file);
    if (!bytes) return unreadable(bytes.error().kind(), bytes.error().message());
    // The row's size may predate the file (an edit, a re-save); the header is
    // what the model will see.
    auto size = vips_image::read_image_size(file);
    if (!size) return unreadable(IoErrorKind::InvalidData, size.error().message);
    return VideoKeyframe{std::string(still_id), std::move(*bytes), size->width, size->height};
}

// The references whose slot (by role, as the render names them) the
// workflow declares; none when it declares none.
std::vector<ShotReference> filter_refs_for_workflow(std::vector<ShotReference> references,
                                                    const comfy::SelectedWorkflow& selected) {
    // An empty list of declared slots drops every reference, even when the request asked for them.
    const auto& declared = selected.workflow.bindings.ref_slots;
    std::vector<ShotReference> kept;
    if (declared.empty()) return kept;
    // Roles are collected in the order of the references, because each slot's index below points
    // back into that list.
    std::vector<std::string> roles;
    for (const auto& reference : references) roles.push_back(reference.role);
    for (const comfy::SlotReference& slot : comfy::ref_slots_for_roles(roles)) {
        // The entry is moved out, so this relies on each index being named at most once. Kept
        // references follow the order of the slots, not that of the bindings.
        if (std::ranges::find(declared, slot.slot) != declared.end())
            kept.push_back(std::move(references[slot.index]));
    }
    return kept;
}

Result<comfy::SelectedWorkflow> select_workflow_for(const std::filesystem::path& app_dir,
                                                    const comfy::ComfySettings& settings,
                                                    const GenerateShotVideoInput& input,
                                                    const VideoRenderPlan& plan,
                                                    std::span<const ShotReference> references) {
    // Reads the frames from the plan, so they must be loaded before this is called.
    std::vector<std::string> frames;
    if (plan.first_frame) frames.emplace_back("first");
    if (plan.last_frame) frames.emplace_back("last");
    const bool use_references = input.use_references.value_or(false);
    // Stays empty when references are not wanted. It is also empty when they are wanted but the
    // shot has none; the Wanted flag passed below keeps the two cases apart.
    std::vector<std::string> fillable;
    if (use_references) {
        std::vector<std::string> roles;
        for (const auto& reference : references) roles.push_back(reference.role);
        fillable = comfy::ref_slot_set_for_roles(roles);
    }
    std::optional<std::string_view> pin;
    if (input.workflow_id) pin = *input.workflow_id;
    auto selected = comfy::select_video_workflow(
        app_dir, settings, pin, frames, fillable,
        use_references ? comfy::References::Wanted : comfy::References::NotWanted);
    if (!selected) return std::unexpected(AppError::invalid_input(std::move(selected).error()));
    // The outer result carries a selection failure with its own text; an empty inner value means
    // no workflow was offered, which is answered with the advice to enable ComfyUI.
    if (!*selected) {
        return std::unexpected(AppError::invalid_input(
            "Video renders run on your ComfyUI — enable it in Settings → Models."));
    }
    return std::move(**selected);
}

}  // namespace

Result<VideoRenderPlan> prepare_shot_video(storyboard::StoryboardDb& db,
                                           const GenerateShotVideoInput& input,
                                           const std::filesystem::path& app_dir) {
    VideoRenderPlan plan;
    plan.prompt = std::string(trim_unicode_space(input.prompt));
    // Checked after trimming, so a prompt of only spaces counts as empty.
    if (plan.prompt.empty()) {
        return std::unexpected(AppError::invalid_input(
            "prompt is empty — describe the motion and camera move this clip should show"));
    }
    const storyboard::ShotBindings bindings =
        TRY(storyboard::load_shot_bindings(db, input.shot_id));
    // The bindings were loaded by shot id alone, so the project has to be compared before its
    // stills and references are used.
    if (bindings.project_id != input.project_id)
        return std::unexpected(AppError::not_in_project("shot does not belong to this project"));

    // A text-only request loads no frames, even when the input names some. Otherwise the first
    // frame is required and the last one optional.
    if (!input.text_only.value_or(false)) {
        std::optional<std::string> first_id = input.first_frame_generation_id;
        // The shot's chosen still is looked up only when the request names no first frame.
        if (!first_id) first_id = TRY(storyboard::chosen_still_id(db, input.shot_id));
        if (!first_id) {
            return std::unexpected(AppError::invalid_input(
                "pick a still for this shot first, or render text-to-video"));
        }
        plan.first_frame = TRY(load_keyframe(db, input.project_id, *first_id, "first"));
        if (input.last_frame_generation_id) {
            plan.last_frame =
                TRY(load_keyframe(db, input.project_id, *input.last_frame_generation_id, "last"));
        }
    }

    // Gathered before the workflow is chosen because the roles take part in the choice. Upscaling
    // and subject-only stay off, so small images keep their size and location and items are
    // included. A reference that fails to load ends the plan, even if the workflow would not have
    // used it.
    auto references = TRY(gather_shot_references(
        db, bindings, {.use_references = input.use_references.value_or(false)}));
    const comfy::ComfySettings settings = comfy::load_settings(app_dir);
    plan.workflow = TRY(select_workflow_for(app_dir, settings, input, plan, references));
    // Must follow the selection, which still reads the full list; this call moves the references
    // out of it.
    plan.references = filter_refs_for_workflow(std::move(references), plan.workflow);

    // Any quality other than final is treated as draft, for the sampling as well as the canvas.
    plan.final_tier = input.quality == ComfyQuality::Final;
    const comfy::ComfyWorkflowInfo& workflow = plan.workflow.workflow;
    std::optional<comfy::ComfyWorkflowOverride> workflow_override;
    // Overrides are keyed by workflow id, so this needs the workflow already chosen; without an
    // entry the override stays empty.
    if (const auto found = settings.workflow_overrides.find(workflow.id);
        found != settings.workflow_overrides.end()) {
        workflow_override = found->second;
    }
    plan.sampling =
        resolve_tier_sampling({.tier = plan.final_tier ? ComfyQuality::Final : ComfyQuality::Draft},
                              workflow.profile, workflow_override, workflow.bindings.has_turbo);

    // A side of 0 (no frame, no stored size) counts as 16:9.
    vips_image::ImageSize aspect;
    if (plan.first_frame) {
        // Without a loaded frame, the chosen still lends only its shape and is not sent. A failed
        // or empty lookup is not returned as an error, as the clip can still be rendered in the
        // fallback shape.
        aspect = {plan.first_frame->width, plan.first_frame->height};
    } else if (auto chosen = storyboard::chosen_still_id(db, input.shot_id); chosen && *chosen) {
        if (const auto stored = storyboard::stored_still_size(db, input.project_id, **chosen))
            aspect = {stored->width, stored->height};
    }
    // A draft with no known shape gets 864×480.
    const vips_image::ImageSize canvas =
        shot_video_canvas(aspect.width, aspect.height, plan.final_tier);
    plan.width = canvas.width;
    plan.height = canvas.height;

    // The plan stores the duration that belongs to the frame count, which may differ from the one
    // requested.
    const VideoLength length = video_length(input.duration_secs);
    plan.frames = length.frames;
    plan.duration_secs = length.duration_secs;
    // Tests whether a seed was given, not its value, so a seed of 0 is kept.
    plan.seed = input.seed ? *input.seed : random_seed();
    return plan;
}

}  // namespace tolvane::imagegen
