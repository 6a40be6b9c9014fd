/*
 * Picks the stored workflow that a still, a compiled shot or a video clip will run on. The three
 * choosers share one path: stop with nothing when ComfyUI is not in use, take the pin or else rank
 * the library's candidates, read the chosen workflow from disk, check it, log the choice and hand
 * everything to selected. A pin skips the ranking but not the check, so it can be refused where
 * the automatic choice would have moved on to another workflow. No state is shared between calls;
 * settings and needs come in as arguments.
 */
#include "comfy_workflows/workflow_selection.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/auto_choice.hpp"
#include "comfy_workflows/log_list.hpp"
#include "comfy_workflows/synthesize.hpp"
#include "comfy_workflows/workflow_candidates.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "infra/log.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {
namespace {

namespace fs = std::filesystem;

bool comfy_in_use(const ComfySettings& settings) {
    return settings.enabled && !settings.base_url.empty();
}

// Turns an absent or blank pin into nullopt, so callers test a single condition: "  abc " gives
// "abc" and "   " gives nothing. The result owns its text and does not depend on the caller's
// view.
std::optional<std::string> trimmed_pin(const std::optional<std::string_view>& pin) {
    if (!pin) return std::nullopt;
    const std::string_view trimmed = trim_unicode_space(*pin);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::vector<ComfyWorkflowInfo> library(const fs::path& app_dir) {
    // Declared fallible, but listing never fails.
    return list_all_workflows(app_dir).value_or(std::vector<ComfyWorkflowInfo>{});
}

// Takes the workflow by value and moves its parts out, so callers must finish logging from it
// before they hand it over.
SelectedWorkflow selected(LibraryWorkflow read, const ComfySettings& settings, bool pinned) {
    return SelectedWorkflow{std::move(read.info), settings.base_url, std::move(read.api_json),
                            pinned};
}

// What a compiled render needs of its workflow.
bool takes_compiled_chain(const LibraryWorkflow& read) {
    // The cheap field tests run first; is_spliceable gets the whole graph text and is reached only
    // when both hold.
    return read.info.bindings.ref_slots.empty() && read.info.profile.family == "flux2" &&
           is_spliceable(read.api_json);
}

// Runs on the pinned and the automatic choice alike, and matters most for a pin, which has not
// been matched against the render's needs. The tests go from general to specific, so the user
// hears first that a workflow renders images and only later that a slot is missing.
TextResult<void> check_video_workflow(const ComfyWorkflowInfo& workflow,
                                      std::span<const std::string> frames,
                                      std::span<const std::string> fillable_refs,
                                      References references) {
    if (workflow.bindings.output_kind != "video") {
        return std::unexpected(fmt::format(
            "'{}' renders images, not video. Choose Auto, or pin a MiniMax H3 video workflow.",
            workflow.name));
    }
    if (workflow.profile.family != "minimax_h3") {
        return std::unexpected(fmt::format(
            "'{}' is not a MiniMax H3 workflow — this release renders video with MiniMax H3 only.",
            workflow.name));
    }
    const auto& declared = workflow.bindings.frame_slots;
    for (const std::string& frame : frames) {
        // Each supplied keyframe needs its own slot. With frames {first, last} and a workflow that
        // declares only first, the loop passes first and refuses on last. Declared slots that the
        // render leaves empty are no obstacle.
        if (std::ranges::find(declared, frame) == declared.end()) {
            return std::unexpected(fmt::format(
                "'{0}' has no tol:frame:{1} slot — pin the general MiniMax H3 video workflow, or "
                "render without the {1} frame.",
                workflow.name, frame));
        }
    }
    // One matching slot is enough; references that find no slot here do not cause a refusal.
    if (references == References::Wanted &&
        count_among(workflow.bindings.ref_slots, fillable_refs) == 0) {
        return std::unexpected(
            fmt::format("'{}' has no reference slot this shot can fill — pin the MiniMax H3 "
                        "reference-to-video workflow, or render without references.",
                        workflow.name));
    }
    return {};
}

}  // namespace

// Chooses for a still. An empty optional means ComfyUI is not in use, while an error means it is
// in use but no workflow can be taken, so callers must keep the two apart.
TextResult<std::optional<SelectedWorkflow>> select_workflow(const fs::path& app_dir,
                                                            const ComfySettings& settings,
                                                            std::span<const std::string> roles) {
    if (!comfy_in_use(settings)) return std::nullopt;
    const std::optional<std::string> pin = pinned_workflow_id(settings);
    std::string chosen;
    if (pin) {
        chosen = *pin;
    } else {
        chosen =
            TRY(auto_image_choice(candidates(library(app_dir)), ref_slot_set_for_roles(roles)));
    }
    // The ranking saw only the listing; the graph text and the bindings that are returned come
    // from this read, which can still fail for a workflow that was listed.
    LibraryWorkflow read = TRY(read_workflow(app_dir, chosen));
    // A pin reaches this point without any test of its kind, so a video workflow has to be stopped
    // here.
    if (read.info.bindings.output_kind == "video") {
        return std::unexpected(fmt::format(
            "'{}' is a video workflow and cannot be the image pin. Choose Auto or an image "
            "workflow.",
            read.info.name));
    }
    log::write(log::Level::Info, "comfy", "selected ComfyUI workflow",
               {{"workflow_id", read.info.id},
                {"workflow", read.info.name},
                {"builtin", read.info.builtin},
                {"pinned", pin.has_value()},
                {"slots", log_list(read.info.bindings.ref_slots)},
                {"roles", log_list(roles)}});
    return selected(std::move(read), settings, pin.has_value());
}

// Chooses for a compiled shot or a reference sheet. A pin that cannot be read or does not qualify
// ends in an error and never falls back to another workflow; without a pin, candidates are tried
// until one qualifies.
TextResult<std::optional<SelectedWorkflow>> select_compiled_workflow(
    const fs::path& app_dir, const ComfySettings& settings, std::span<const std::string> roles,
    CompiledTarget target) {
    if (!comfy_in_use(settings)) return std::nullopt;
    const std::optional<std::string> pin = pinned_workflow_id(settings);
    std::optional<LibraryWorkflow> taken;
    if (pin) {
        LibraryWorkflow read = TRY(read_workflow(app_dir, *pin));
        if (!takes_compiled_chain(read)) {
            return std::unexpected(
                target == CompiledTarget::Shot
                    ? "Compiled shots build their own reference chain — pin a slot-less FLUX.2 "
                      "workflow, or use Auto."
                    : "Structured references render through your ComfyUI and need a slot-less "
                      "FLUX.2 workflow — change the pin, or use Auto.");
        }
        taken = std::move(read);
    } else {
        // Whether a graph can be spliced shows only in its text, so candidates are read one at a
        // time in ranking order and the loop stops at the first fit. With three candidates of
        // which the second qualifies, the third is not read.
        for (const Candidate& candidate : compiled_candidate_order(candidates(library(app_dir)))) {
            auto read = read_workflow(app_dir, candidate.id);
            if (!read) {
                log::write(log::Level::Warn, "comfy",
                           "skipping an unreadable workflow while selecting for a compiled shot",
                           {{"workflow_id", candidate.id}});
                // One damaged workflow must not block the render while a later candidate may still
                // do.
                continue;
            }
            if (takes_compiled_chain(*read)) {
                taken = std::move(*read);
                break;
            }
        }
        // Reached with nothing taken when the library is empty, when no candidate could be read,
        // or when none of those read qualified.
        if (!taken) {
            return std::unexpected(
                "No ComfyUI workflow can render a compiled shot — the app needs a slot-less "
                "FLUX.2 workflow it can attach a reference chain to. Import one, or restore the "
                "built-in templates.");
        }
    }
    log::write(log::Level::Info, "comfy", "selected ComfyUI workflow for a compiled shot",
               {{"workflow_id", taken->info.id},
                {"workflow", taken->info.name},
                {"builtin", taken->info.builtin},
                {"family", taken->info.profile.family},
                {"pinned", pin.has_value()},
                {"roles", log_list(roles)}});
    return selected(std::move(*taken), settings, pin.has_value());
}

TextResult<std::optional<SelectedWorkflow>> select_video_workflow(
    const fs::path& app_dir, const ComfySettings& settings, std::optional<std::string_view> pin,
    std::span<const std::string> frames, std::span<const std::string> fillable_refs,
    References references) {
    if (!comfy_in_use(settings)) return std::nullopt;
    // The per-render pin wins over the default from the settings. A blank one counts as absent, so
    // it lets the default through instead of hiding it.
    std::optional<std::string> chosen_pin = trimmed_pin(pin);
    if (!chosen_pin && settings.default_video_workflow_id) {
        chosen_pin = trimmed_pin(*settings.default_video_workflow_id);
    }
    // This and the next refusal depend on the request alone, so they come before the library is
    // listed and apply with or without a pin. A request with keyframes but no fillable reference
    // gets this first sentence.
    if (references == References::Wanted && fillable_refs.empty()) {
        return std::unexpected(
            "This shot has no subject or location reference image to send — bind one, or render "
            "without references.");
    }
    if (references == References::Wanted && !frames.empty()) {
        return std::unexpected(
            "No video workflow takes both a keyframe and reference images — render from the "
            "still (without references), or from references alone (text-to-video).");
    }
    std::string chosen;
    if (chosen_pin) {
        chosen = *chosen_pin;
    } else {
        chosen = TRY(auto_video_choice(video_candidates(library(app_dir)),
                                       VideoNeeds{.frames = frames,
                                                  .want_refs = references == References::Wanted,
                                                  .fillable_refs = fillable_refs}));
    }
    // Both branches meet here, so the automatic choice is checked again against the bindings as
    // they are on disk now, not as they were listed.
    LibraryWorkflow read = TRY(read_workflow(app_dir, chosen));
    TRY(check_video_workflow(read.info, frames, fillable_refs, references));
    log::write(log::Level::Info, "comfy", "selected ComfyUI workflow for a video render",
               {{"workflow_id", read.info.id},
                {"workflow", read.info.name},
                {"builtin", read.info.builtin},
                {"family", read.info.profile.family},
                {"pinned", chosen_pin.has_value()},
                {"frames", log_list(frames)},
                {"want_refs", references == References::Wanted},
                {"fillable_refs", log_list(fillable_refs)}});
    return selected(std::move(read), settings, chosen_pin.has_value());
}

bool workflow_spliceable(const fs::path& app_dir, std::string_view workflow_id) {
    // A failed read is a plain false; its error text is dropped, so this suits a yes or no display
    // but cannot explain the reason.
    const auto read = read_workflow(app_dir, workflow_id);
    return read && takes_compiled_chain(*read);
}

}  // namespace tolvane::imagegen::comfy
