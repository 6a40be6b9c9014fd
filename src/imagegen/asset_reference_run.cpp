#include "imagegen/asset_reference_run.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "comfy_render/render_run.hpp"
#include "imagegen/asset_reference_compile.hpp"
#include "imagegen/cloud_render.hpp"
#include "imagegen/gate_and_reroll.hpp"
#include "imagegen/gate_plans.hpp"
#include "imagegen/interrupted_renders.hpp"
#include "imagegen/prompt_log.hpp"
#include "imagegen/reference_render_params.hpp"
#include "imagegen/render_route.hpp"
#include "imagegen/starred_source.hpp"
#include "imagegen_cloud/cloud_image_size.hpp"
#include "imagegen_figcount/gate_switch.hpp"
#include "infra/atomic_write.hpp"
#include "infra/log.hpp"
#include "infra/time_format.hpp"
#include "infra/unicode_space.hpp"
#include "infra/uuid.hpp"
#include "storyboard/asset_version_payload.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/reference_render_rows.hpp"
#include "storyboard/reference_render_sources.hpp"
#include "storyboard/storyboard_db.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {

namespace {

namespace fs = std::filesystem;
using storyboard::AssetReferenceImage;
using storyboard::ComfyQuality;
using storyboard::GenerateAssetReferenceInput;

constexpr float DEFAULT_LORA_STRENGTH = 1.0F;
constexpr float DEFAULT_SOURCE_STRENGTH = 0.7F;
// The smallest side a ComfyUI render is made at; the row keeps the size asked for.
constexpr std::uint32_t COMFY_MIN_SIDE = 512;

// Everything settled before the row exists.
struct PreparedReference {
    std::string id;
    std::string file_name;
    std::string prompt;
    std::optional<promptkit::Compiled> sheet;
    std::optional<StarredSource> source;
    ReferenceRenderParams params;
    std::string label;
    std::vector<std::string> roles;
    // None: the cloud renders it.
    std::optional<comfy::SelectedWorkflow> workflow;
    std::optional<ComfyQuality> quality;
    TierSampling sampling;
    std::int64_t seed = 0;
    std::optional<float> style_lora_strength;
    std::optional<float> subject_lora_strength;
    // A compiled location plate on ComfyUI, which the figure count expects empty.
    bool location_plate = false;
};

std::optional<float> lora_strength(const std::optional<std::string>& lora,
                                   std::optional<float> strength) {
    if (!lora) return std::nullopt;
    return strength.value_or(DEFAULT_LORA_STRENGTH);
}

std::uint32_t comfy_side(std::uint32_t side) {
    return std::max(side / 8 * 8, COMFY_MIN_SIDE);
}

RenderQuality logged_quality(std::optional<ComfyQuality> quality) {
    if (!quality) return RenderQuality::None;
    return *quality == ComfyQuality::Final ? RenderQuality::Final : RenderQuality::Draft;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The workflow (or the cloud) and the sampling it renders at; a compiled sheet
// always renders at the final tier.
RunResult<void> choose_route(const GenerateAssetReferenceInput& input, const fs::path& app_dir,
                             PreparedReference& prepared) {
    prepared.quality = prepared.sheet ? std::optional(ComfyQuality::Final) : input.quality;
    RenderRouteChoice route = TRY(choose_render_route(
        app_dir, {.roles = prepared.roles,
                  .compiled = prepared.sheet ? std::optional(comfy::CompiledTarget::ReferenceSheet)
                                             : std::nullopt,
                  .sampling = {.tier = prepared.quality,
                               .steps = input.num_steps,
                               .lora_strength = input.lora_strength}}));
    prepared.workflow = std::move(route.workflow);
    prepared.sampling = route.sampling;
    return {};
}

RunResult<PreparedReference> prepare(storyboard::StoryboardDb& db,
                                     const GenerateAssetReferenceInput& input,
                                     const fs::path& app_dir) {
    const storyboard::VersionReferencePrompt version = TRY(
        storyboard::load_version_reference_prompt(db, input.project_id, input.asset_version_id));
    PreparedReference prepared;
    // An override counts even when empty: it never falls back to the version's prompt.
    const std::string free_text(
        trim_unicode_space(input.prompt_override.value_or(version.visual_reference_prompt)));
    if (input.promptkit == true) {
        prepared.sheet =
            TRY(compile_asset_reference_for_render(db, input.project_id, input.asset_version_id));
        prepared.prompt = prepared.sheet->prompt;
    } else if (free_text.empty()) {
        return std::unexpected(AppError::invalid_input(
            "prompt is empty — set the visual reference prompt or pass prompt_override"));
    } else {
        prepared.prompt = free_text;
    }
    prepared.style_lora_strength = lora_strength(input.style_lora, input.style_lora_strength);
    prepared.subject_lora_strength = lora_strength(input.subject_lora, input.subject_lora_strength);

    std::optional<tolvane::vips_image::ImageSize> source_size;
    if (input.use_starred_as_reference && !prepared.sheet) {
        prepared.source = TRY(load_starred_source(db, input.project_id, input.asset_version_id));
        source_size =
            tolvane::vips_image::ImageSize{prepared.source->width, prepared.source->height};
        prepared.roles = {"subject"};
    }
    prepared.params = TRY(resolve_reference_render_params(input, source_size));
    if (prepared.sheet) {
        prepared.params.width = prepared.sheet->width;
        prepared.params.height = prepared.sheet->height;
    }
    prepared.label =
        TRY(storyboard::choose_reference_label(db, input.asset_version_id, input.label));
    TRY(choose_route(input, app_dir, prepared));
    prepared.seed = resolve_reference_seed(
        input.seed, prepared.source ? prepared.source->seed_used : std::nullopt,
        prepared.workflow ? RenderRoute::ComfyUi : RenderRoute::Cloud);
    if (prepared.sheet && prepared.workflow) {
        // A version whose type cannot be read counts as no location.
        const auto asset = storyboard::load_structured_asset(db, input.asset_version_id);
        prepared.location_plate = asset && asset->asset_type == "location";
    }
    prepared.id = uuid_v4();
    prepared.file_name = prepared.id + ".png";
    return prepared;
}

Result<void> insert_row(storyboard::StoryboardDb& db, const GenerateAssetReferenceInput& input,
                        const PreparedReference& prepared, std::string_view created_at) {
    const bool img2img = prepared.source.has_value();
    const std::optional<comfy::ComfyWorkflowInfo> workflow =
        prepared.workflow ? std::optional(prepared.workflow->workflow) : std::nullopt;
    return storyboard::insert_reference_render(
        db,
        {.id = prepared.id,
         .asset_version_id = input.asset_version_id,
         .project_id = input.project_id,
         .image_path = prepared.file_name,
         .label = prepared.label,
         .prompt_used = prepared.prompt,
         .seed_used = prepared.seed,
         .width = static_cast<std::int32_t>(prepared.params.width),
         .height = static_cast<std::int32_t>(prepared.params.height),
         .style_lora = input.style_lora,
         .style_lora_strength = prepared.style_lora_strength,
         .subject_lora = input.subject_lora,
         .subject_lora_strength = prepared.subject_lora_strength,
         .source_image_id = img2img ? std::optional(prepared.source->id) : std::nullopt,
         .source_image_path = img2img ? std::optional(prepared.source->image_path) : std::nullopt,
         .source_strength =
             img2img ? std::optional(input.source_strength.value_or(DEFAULT_SOURCE_STRENGTH))
                     : std::nullopt,
         .created_at = std::string(created_at),
         .backend = workflow ? "comfyui" : "cloud",
         .workflow_id = workflow ? std::optional(workflow->id) : std::nullopt,
         .workflow_hash = workflow ? std::optional(workflow->sha256) : std::nullopt});
}

// The size text of the render record and the cloud request; the canvas a ComfyUI render is made at.
std::string logged_dims(const PreparedReference& prepared) {
    const ReferenceRenderParams& params = prepared.params;
    if (!prepared.workflow)
        return std::string(cloud::cloud_image_size(params.width, params.height));
    return std::to_string(comfy_side(params.width)) + "x" +
           std::to_string(comfy_side(params.height));
}

void log_reference_render(const GenerateAssetReferenceInput& input,
                          const PreparedReference& prepared) {
    const auto& workflow = prepared.workflow;
    log_render({.backend = workflow ? RenderBackend::ComfyUi : RenderBackend::Cloud,
                .project_id = input.project_id,
                .generation_id = prepared.id,
                .target = {RenderTargetKind::AssetReference, input.asset_version_id},
                .workflow = workflow ? std::optional(RenderWorkflow{workflow->workflow.id,
                                                                    workflow->workflow.sha256})
                                     : std::nullopt,
                .quality = logged_quality(prepared.quality),
                .steps = prepared.sampling.steps,
                .seed = static_cast<std::uint64_t>(prepared.seed),
                .dims = logged_dims(prepared),
                .reference_roles = prepared.roles,
                .mode = prepared.sheet ? PromptMode::Compiled : PromptMode::Freeform,
                .prompt = prepared.prompt});
}

const char* mode_text(const PreparedReference& prepared) {
    return prepared.source ? "img2img" : "text2img";
}

RenderAttempt cloud_attempt(GenerationServices& services, const GenerateAssetReferenceInput& input,
                            const PreparedReference& prepared) {
    return [&services, &input, &prepared](std::uint64_t seed) {
        const ReferenceRenderParams& params = prepared.params;
        log::info(ASSET_IMAGEGEN_TARGET,
                  "[storyboard] generate width={} height={} -> openai_size={} steps={} cfg={:.2f} "
                  "cfg_active={} mode={} seed={} prompt=\"{}\"",
                  params.width, params.height, logged_dims(prepared), params.steps, params.guidance,
                  params.guidance > 1.0F, mode_text(prepared), seed, prepared.prompt);
        std::vector<std::string> references;
        if (prepared.source) references.push_back(as_text(prepared.source->bytes));
        return request_cloud_image(services, prepared.prompt, params.width, params.height,
                                   std::move(references), input.project_id);
    };
}

RenderAttempt comfy_attempt(GenerationServices& services, const GenerateAssetReferenceInput& input,
                            const PreparedReference& prepared) {
    return [&services, &input, &prepared](std::uint64_t seed) -> KindedResult<std::string> {
        const comfy::SelectedWorkflow& selected = *prepared.workflow;
        const comfy::RenderSize size{comfy_side(prepared.params.width),
                                     comfy_side(prepared.params.height)};
        const auto& steps = prepared.sampling.steps;
        log::info(ASSET_IMAGEGEN_TARGET,
                  "[storyboard] generate via comfyui workflow=\"{}\" ({}) family={} width={} "
                  "height={} steps={} cfg={:.2f} mode={} seed={} prompt=\"{}\"",
                  selected.workflow.name, selected.workflow.sha256.substr(0, 8),
                  selected.workflow.profile.family, size.width, size.height,
                  steps ? std::to_string(*steps) : "baked", prepared.params.guidance,
                  mode_text(prepared), seed, prepared.prompt);
        comfy::ComfyRenderRequest request{
            .target = {comfy::TargetKind::AssetVersion, input.asset_version_id},
            .steps = steps,
            .dims = size,
            .base_url = selected.base_url,
            .workflow_json = selected.api_json,
            .generation_id = prepared.id,
            .prompt = prepared.prompt,
            .lora_strength = prepared.sampling.lora_strength,
            .guidance = prepared.sheet ? std::optional(prepared.sheet->guidance) : std::nullopt,
            .on_queued = prompt_id_keeper(storyboard::MediaTable::ReferenceImage, input.project_id,
                                          prepared.id),
            .seed = seed,
            .cfg = prepared.params.guidance};
        if (prepared.source) {
            request.references.push_back({"subject", as_text(prepared.source->bytes)});
        }
        // The render holds its thread until the picture is downloaded.
        auto rendered = comfy::run_with_admission(services.runtime.waiting_executor(), services.app,
                                                  std::move(request), services.render)
                            .get();
        if (!rendered)
            return std::unexpected("the ComfyUI render did not finish: " + rendered.error().text());
        return std::move(*rendered);
    };
}

// The attempt loop of a compiled sheet on ComfyUI; its seed updates open their own
// connection, since none is held across a render.
KindedResult<std::string> render_through_gate(GenerationServices& services,
                                              const GenerateAssetReferenceInput& input,
                                              const PreparedReference& prepared,
                                              const RenderAttempt& render) {
    const fs::path& app_dir = services.places.app_dir;
    const GateRun run{
        .project_id = input.project_id,
        .generation_id = prepared.id,
        .target = figcount::ReferenceRender{input.asset_version_id},
        .height_band = std::nullopt,
        .stored_file = storyboard::reference_images_dir(input.project_id) / prepared.file_name,
        .store_seed =
            [project_id = input.project_id, id = prepared.id](std::uint64_t seed) {
                if (auto db = storyboard::open_storyboard_db(project_id)) {
                    (void)storyboard::store_reference_seed(*db, id,
                                                           static_cast<std::int64_t>(seed));
                }
            },
        .plan = asset_gate_plan(figcount::gate_switch(app_dir), figure_models_installed(services),
                                prepared.location_plate)};
    auto kept = gate_and_reroll(services, run, static_cast<std::uint64_t>(prepared.seed), render);
    if (!kept) return std::unexpected(std::move(kept).error());
    return std::move(kept->bytes);
}

// Writes the picture as the row's file and records it, with the size its header gives.
Result<void> store_picture(GenerationServices& services, std::string_view project_id,
                           const PreparedReference& prepared, const std::string& picture) {
    const fs::path folder = storyboard::reference_images_dir(project_id);
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) return std::unexpected(AppError(IoError::from_error_code(made)));
    const fs::path file = folder / prepared.file_name;
    TRY(write_file_atomically(file, picture, IfExists::Replace, services.clock));
    const auto size = tolvane::vips_image::read_image_size(file);
    if (!size) {
        return std::unexpected(
            AppError::internal("the rendered picture cannot be read: " + size.error().message));
    }
    return storyboard::finish_reference_render(
        project_id, prepared.id,
        {.file_size = static_cast<std::int64_t>(picture.size()),
         .width = static_cast<std::int32_t>(size->width),
         .height = static_cast<std::int32_t>(size->height)},
        services.clock.now());
}

}  // namespace

RunResult<AssetReferenceImage> generate_asset_reference(const GenerateAssetReferenceInput& input,
                                                        GenerationServices& services,
                                                        const RowInserted& on_row) {
    PreparedReference prepared;
    {
        auto db = TRY(storyboard::open_storyboard_db(input.project_id));
        prepared = TRY(prepare(db, input, services.places.app_dir));
        TRY(insert_row(db, input, prepared, rfc3339_utc(services.clock.now())));
    }
    if (on_row) on_row(prepared.id);
    log_reference_render(input, prepared);

    // From here on the row exists: whatever fails marks it 'error' with its text.
    const auto failed = [&](const std::string& message, AppError error) {
        if (auto marked = storyboard::fail_reference_render(input.project_id, prepared.id, message);
            !marked) {
            log::warn(ASSET_IMAGEGEN_TARGET, "could not mark reference image {} as failed: {}",
                      prepared.id, marked.error().display());
        }
        return std::unexpected(std::move(error));
    };
    const RenderAttempt render = prepared.workflow ? comfy_attempt(services, input, prepared)
                                                   : cloud_attempt(services, input, prepared);
    auto picture = prepared.workflow && prepared.sheet
                       ? render_through_gate(services, input, prepared, render)
                       : render(static_cast<std::uint64_t>(prepared.seed));
    if (!picture) return failed(picture.error().message, failed_render(picture.error()));
    if (auto stored = store_picture(services, input.project_id, prepared, *picture); !stored) {
        std::string message = stored.error().message();
        return failed(std::move(message), std::move(stored).error());
    }

    auto db = TRY(storyboard::open_storyboard_db(input.project_id));
    return storyboard::load_reference_image(db, input.project_id, prepared.id);
}

}  // namespace tolvane::imagegen
