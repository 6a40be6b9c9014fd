/*
 * Turns a shot request into a complete ShotImagePlan by reading the storyboard database and asking
 * for a render route, without inserting a row. Freeform and compiled requests share one path but
 * differ in their sources: compiled mode takes prompt and canvas from the shot's stored data and
 * sends its images as a chain, while freeform uses the request's text and the gathered references.
 * One database connection serves all the reads. The route is chosen after the references are
 * gathered, because their roles are part of the choice.
 */
#include "imagegen/shot_image_plan.hpp"

#include <nlohmann/json.hpp>

#include "comfy_client/reference_upload.hpp"
#include "imagegen/random_seed.hpp"
#include "infra/json/codec.hpp"
#include "infra/unicode_space.hpp"
#include "storyboard/rendered_reference_image.hpp"
#include "storyboard/shot_bindings.hpp"
#include "storyboard/shot_prompt_payload.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {
namespace {

using storyboard::GenerateShotImageInput;

constexpr float DEFAULT_SOURCE_STRENGTH = 0.7F;

// Checks the mode before the data, so a shot that was never switched to compiled hears about that
// first. Data made up of white space alone counts as missing.
Result<CompiledShotRender> compile_payload(storyboard::StoryboardDb& db,
                                           const GenerateShotImageInput& input) {
    const storyboard::ShotPayload payload =
        TRY(storyboard::read_shot_promptkit_payload(db, input.shot_id));
    if (!payload.mode)
        return std::unexpected(AppError::invalid_input(
            "this shot is not in Compiled mode — switch it in the shot editor first"));
    if (trim_unicode_space(payload.shot_json).empty())
        return std::unexpected(AppError::invalid_input(
            "this shot has no structured data yet — fill in the compiled panel first"));
    return compile_shot_for_render(db, input.project_id, payload.shot_json, input.quality);
}

bool binds_anything(const storyboard::ShotBindings& bindings) {
    return bindings.subject_asset_version_id || bindings.location_asset_version_id ||
           !bindings.items.empty();
}

// Keeps the order of the compiled slots, one entry per slot. An image that cannot be read fails
// the whole chain rather than leaving a gap in it.
Result<std::vector<comfy::ChainReferenceImage>> reference_chain(
    storyboard::StoryboardDb& db, std::string_view project_id,
    const promptkit::Compiled& compiled) {
    std::vector<comfy::ChainReferenceImage> chain;
    for (const promptkit::RefSlot& slot : compiled.refs) {
        std::string png =
            TRY(storyboard::read_rendered_reference_image(db, project_id, slot.image));
        // Taken before the bytes are moved into the entry below, since the name is computed from
        // them.
        std::string name = comfy::reference_upload_name(png);
        chain.push_back({.file_name = std::move(name),
                         .png = std::move(png),
                         .role = json::to_value(slot.role).get<std::string>()});
    }
    return chain;
}

}  // namespace

RunResult<ShotImagePlan> plan_shot_image(const GenerateShotImageInput& input,
                                         const std::filesystem::path& app_dir) {
    const bool compiled_mode = input.promptkit.value_or(false);
    ShotImagePlan plan;
    plan.prompt = std::string(trim_unicode_space(input.prompt));
    // An empty prompt passes in compiled mode because the compiled prompt replaces it further
    // down.
    if (plan.prompt.empty() && !compiled_mode)
        return std::unexpected(AppError::invalid_input(
            "prompt is empty — write a beat description or augmentation first"));

    auto db = TRY(storyboard::open_storyboard_db(input.project_id));
    const storyboard::ShotBindings bindings =
        TRY(storyboard::load_shot_bindings(db, input.shot_id));
    // The bindings were loaded by shot id alone, so this check is what ties the shot to the
    // requested project.
    if (bindings.project_id != input.project_id)
        return std::unexpected(AppError::not_in_project("shot does not belong to this project"));
    if (compiled_mode) {
        plan.compiled = TRY(compile_payload(db, input));
        plan.prompt = plan.compiled->compiled.prompt;
    }
    // A strength sent without a LoRA is dropped; a LoRA sent without a strength gets 1.0.
    if (input.style_lora) {
        plan.style_lora = input.style_lora;
        plan.style_lora_strength = input.style_lora_strength.value_or(1.0F);
    }
    plan.source_strength = input.source_strength.value_or(DEFAULT_SOURCE_STRENGTH);

    // An explicit request value wins over the bindings. With one bound item and no value the
    // references are on; with the value false they are off. Compiled mode turns them off in either
    // case, as its images travel in the chain.
    const bool use_references =
        !compiled_mode && input.use_subject_reference.value_or(binds_anything(bindings));
    plan.references =
        TRY(gather_shot_references(db, bindings,
                                   {.use_references = use_references,
                                    .subject_only = input.subject_ref_only.value_or(false),
                                    .upscale_small = input.upscale_refs.value_or(false)}));
    std::optional<vips_image::ImageSize> first_size;
    if (!plan.references.empty())
        first_size = vips_image::ImageSize{plan.references[0].width, plan.references[0].height};
    plan.params = TRY(resolve_shot_render_params(input, first_size));
    // Has to follow resolve_shot_render_params, which would otherwise overwrite the compiled size.
    if (plan.compiled) {
        plan.params.width = plan.compiled->compiled.width;
        plan.params.height = plan.compiled->compiled.height;
    }
    // Tests whether a seed was given, not its value, so a requested seed of 0 is kept.
    plan.seed = static_cast<std::uint64_t>(input.seed ? *input.seed : random_seed());

    // The route request only views these strings, so the vector has to stay alive until
    // choose_render_route returns.
    std::vector<std::string> roles;
    for (const ShotReference& reference : plan.references) roles.push_back(reference.role);
    RenderRouteChoice route = TRY(choose_render_route(
        app_dir,
        {.roles = roles,
         .compiled = compiled_mode ? std::optional(comfy::CompiledTarget::Shot) : std::nullopt,
         .sampling = {.tier = input.quality,
                      .steps = input.num_steps,
                      .lora_strength = input.lora_strength}}));
    plan.workflow = std::move(route.workflow);
    plan.quality = route.sampling;
    // Left until the route is settled, so a refused render never reads the chain's images.
    if (plan.compiled)
        plan.chain = TRY(reference_chain(db, input.project_id, plan.compiled->compiled));
    return plan;
}

}  // namespace tolvane::imagegen
