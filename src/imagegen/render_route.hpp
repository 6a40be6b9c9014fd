#pragma once
// Which engine renders a still: the library's ComfyUI workflow for the
// reference roles the render supplies (a compiled render takes a workflow
// that can carry its chain), or the cloud when ComfyUI is off or has no
// address; and, on ComfyUI, what the quality tier means for that workflow's
// sampler (its override in the settings first, then its profile).
//
// Errors, both with no_route set and nothing written: a workflow selector's
// sentence as InvalidInput; a compiled render without ComfyUI as
// InvalidInput "Compiled shots render on your ComfyUI — switch the backend
// to ComfyUI, or turn this shot back to Freeform.".
//
// Threads: any; blocking file I/O (the settings, the workflow library).

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "comfy_workflows/workflow_selection.hpp"
#include "imagegen/run_failure.hpp"
#include "imagegen/tier_sampling.hpp"

namespace tolvane::imagegen {

struct RouteRequest {
    std::span<const std::string> roles;
    // Set for a compiled render, which only ComfyUI can carry.
    std::optional<comfy::CompiledTarget> compiled;
    // The tier and the requested steps and LoRA strength.
    TierRequest sampling;
};

struct RenderRouteChoice {
    // None: the cloud renders it.
    std::optional<comfy::SelectedWorkflow> workflow;
    TierSampling sampling;  // ComfyUI only
};

RunResult<RenderRouteChoice> choose_render_route(const std::filesystem::path& app_dir,
                                                 const RouteRequest& request);

}  // namespace tolvane::imagegen
