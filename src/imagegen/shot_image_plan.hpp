#pragma once
// Everything a shot still's render is decided by, worked out before its row
// exists: the checks of the request, the prompt (freeform or compiled), the
// references, canvas, seed, steps and guidance, the engine (the library's
// ComfyUI workflow, or the cloud when ComfyUI is off or has no address), the
// ComfyUI quality tier and the compiled reference chain.
//
// Errors, in this order, and nothing is written on any of them:
// InvalidInput "prompt is empty — write a beat description or augmentation
// first" (a freeform request, before the database is opened);
// open_storyboard_db's; load_shot_bindings' for an unknown shot; DatabaseError
// "shot does not belong to this project"; in compiled mode InvalidInput
// "this shot is not in Compiled mode — switch it in the shot editor first"
// and "this shot has no structured data yet — fill in the compiled panel
// first", then compile_shot_for_render's; gather_shot_references';
// resolve_shot_render_params'; choose_render_route's two refusals (no route
// for it); the chain's read_rendered_reference_image errors.
//
// Threads: any; blocking (database, files, image work). The connection is
// closed before it returns.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comfy_render/render_request.hpp"
#include "comfy_workflows/workflow_selection.hpp"
#include "imagegen/render_route.hpp"
#include "imagegen/shot_reference.hpp"
#include "imagegen/shot_render_compile.hpp"
#include "imagegen/shot_render_params.hpp"
#include "imagegen/tier_sampling.hpp"
#include "infra/result.hpp"
#include "storyboard/generation_records.hpp"

namespace tolvane::imagegen {

struct ShotImagePlan {
    // Trimmed, or the compiled prompt.
    std::string prompt;
    // Compiled mode only.
    std::optional<CompiledShotRender> compiled;
    // Subject, location, items; always empty in compiled mode.
    std::vector<ShotReference> references;
    // The canvas before ComfyUI's alignment (the compiled size in compiled mode).
    ShotRenderParams params;
    std::uint64_t seed = 0;
    // None: the cloud renders it.
    std::optional<comfy::SelectedWorkflow> workflow;
    TierSampling quality;                           // ComfyUI only
    std::vector<comfy::ChainReferenceImage> chain;  // compiled mode only
    std::optional<std::string> style_lora;
    std::optional<float> style_lora_strength;
    float source_strength = 0;
};

RunResult<ShotImagePlan> plan_shot_image(const storyboard::GenerateShotImageInput& input,
                                         const std::filesystem::path& app_dir);

}  // namespace tolvane::imagegen
