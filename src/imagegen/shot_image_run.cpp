/*
 * Renders one still for a shot, from request to finished row. The plan is made first, so a refused
 * request leaves no row; then the row is inserted, announced and logged, and the render runs on
 * the cloud or on ComfyUI. Only a compiled ComfyUI render goes through the figure gate, which may
 * ask for further attempts with other seeds. The paths meet again in finish, which stores the file
 * and thumbnail and marks the row rendered or failed. Database connections are opened for each
 * step, and none is held while a render is running.
 */
#include "imagegen/shot_image_run.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "comfy_render/render_run.hpp"
#include "imagegen/cloud_render.hpp"
#include "imagegen/gate_and_reroll.hpp"
#include "imagegen/gate_plans.hpp"
#include "imagegen/generation_thumbnail.hpp"
#include "imagegen/interrupted_renders.hpp"
#include "imagegen/prompt_log.hpp"
#include "imagegen/shot_image_plan.hpp"
#include "imagegen_cloud/cloud_image_size.hpp"
#include "imagegen_figcount/gate_switch.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "infra/atomic_write.hpp"
#include "infra/log.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_files.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/still_render_rows.hpp"
#include "storyboard/storyboard_db.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;
using storyboard::GenerateShotImageInput;

constexpr std::string_view LOG_TARGET = "storyboard_shot_imagegen";
constexpr std::uint32_t COMFY_GRID = 8;
constexpr std::uint32_t COMFY_MIN_SIDE = 512;

// Identity and target path of the generation, settled before the insert. The row, the log, the
// gate and the stored file all take them from here, so they agree on one id and one file.
struct NewRow {
    std::string id;
    // The bare name, which is what the row stores as image_path.
    std::string file_name;
    std::string created_at;
    fs::path still;
};

// Rounds down to the grid, then lifts small sides to the minimum: 1023 becomes 1016, and 300
// becomes 296 and then 512. The minimum is itself a multiple of the grid, so the result always
// fits it.
std::uint32_t comfy_side(std::uint32_t side) {
    return std::max(side / COMFY_GRID * COMFY_GRID, COMFY_MIN_SIDE);
}

// The absence of a workflow is the one sign of a cloud render; code that dereferences
// plan.workflow relies on this having been false.
bool is_cloud(const ShotImagePlan& plan) {
    return !plan.workflow.has_value();
}

// A compiled plan has no references here, so it reads "text2img" even when it carries a chain.
std::string_view mode_text(const ShotImagePlan& plan) {
    return plan.references.empty() ? "text2img" : "img2img";
}

// Compiled renders count their compiled slots, because plan.references is empty for them: three
// slots are recorded as 3, not 0.
std::int32_t refs_used(const ShotImagePlan& plan) {
    return static_cast<std::int32_t>(plan.compiled ? plan.compiled->compiled.refs.size()
                                                   : plan.references.size());
}

// Empty for a ComfyUI render whose tier names no step count. The log line for that attempt then
// says "baked".
std::optional<std::int32_t> steps_used(const ShotImagePlan& plan) {
    if (is_cloud(plan)) return static_cast<std::int32_t>(plan.params.steps);
    if (plan.quality.steps) return static_cast<std::int32_t>(*plan.quality.steps);
    return std::nullopt;
}

// Widening keeps the float's own rounding, so 0.7F is stored as about 0.69999999, not 0.7.
std::optional<double> widened(std::optional<float> value) {
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
}

// Writes what is known before the render. Width and height are the planned canvas and the seed is
// the first attempt's; mark_rendered later puts in the size of the real picture.
Result<void> insert_row(const GenerateShotImageInput& input, const ShotImagePlan& plan,
                        const NewRow& row) {
    auto db = TRY(storyboard::open_storyboard_db(input.project_id));
    // The first reference stands as the source image. Without references the source id, path and
    // strength all stay empty, even though the plan always has a source strength.
    const ShotReference* source = plan.references.empty() ? nullptr : &plan.references.front();
    storyboard::StoryboardShotGeneration still{
        .id = row.id,
        .shot_id = input.shot_id,
        .project_id = input.project_id,
        .image_path = row.file_name,
        .prompt_used = plan.prompt,
        .seed_used = static_cast<std::int64_t>(plan.seed),
        .width = static_cast<std::int32_t>(plan.params.width),
        .height = static_cast<std::int32_t>(plan.params.height),
        .style_lora = plan.style_lora,
        .style_lora_strength = widened(plan.style_lora_strength),
        .source_image_id = source ? std::optional(source->image_id) : std::nullopt,
        .source_image_path = source ? std::optional(source->file.string()) : std::nullopt,
        .source_strength =
            source ? std::optional(static_cast<double>(plan.source_strength)) : std::nullopt,
        .refs_used = refs_used(plan),
        .steps_used = steps_used(plan),
        .created_at = row.created_at,
        .backend = is_cloud(plan) ? "cloud" : "comfyui"};
    // Set for ComfyUI renders alone, so a cloud row has neither workflow id nor hash.
    if (plan.workflow) {
        still.workflow_id = plan.workflow->workflow.id;
        still.workflow_hash = plan.workflow->workflow.sha256;
    }
    return storyboard::insert_still_render(db, still);
}

// Any quality other than Final is logged as Draft; None means the request named no tier.
RenderQuality quality_of(const GenerateShotImageInput& input) {
    if (!input.quality) return RenderQuality::None;
    return *input.quality == storyboard::ComfyQuality::Final ? RenderQuality::Final
                                                             : RenderQuality::Draft;
}

// The size asked of the engine, not the planned one: a ComfyUI canvas of 1023 by 500 gives
// "1016x512". It uses comfy_side just as the render request does, so log and request agree.
std::string size_text(const ShotImagePlan& plan) {
    if (is_cloud(plan))
        return std::string(cloud::cloud_image_size(plan.params.width, plan.params.height));
    return fmt::format("{}x{}", comfy_side(plan.params.width), comfy_side(plan.params.height));
}

void log_the_render(const GenerateShotImageInput& input, const ShotImagePlan& plan,
                    const NewRow& row) {
    RenderLog record{
        .backend = is_cloud(plan) ? RenderBackend::Cloud : RenderBackend::ComfyUi,
        .project_id = input.project_id,
        .generation_id = row.id,
        .target = {RenderTargetKind::Shot, input.shot_id},
        .quality = quality_of(input),
        .steps = is_cloud(plan) ? std::optional(plan.params.steps) : plan.quality.steps,
        .seed = plan.seed,
        .dims = size_text(plan),
        .style_lora = plan.style_lora,
        .prompt = plan.prompt};
    if (plan.workflow)
        record.workflow =
            RenderWorkflow{plan.workflow->workflow.id, plan.workflow->workflow.sha256};
    for (const ShotReference& reference : plan.references)
        record.reference_roles.push_back(reference.role);
    // The role list above is empty for a compiled render, so the length of the chain is what shows
    // how many images went along.
    if (plan.compiled) {
        record.mode = PromptMode::Compiled;
        record.framing = plan.compiled->framing;
        record.scale = plan.compiled->scale;
        record.refs_chain = static_cast<std::uint32_t>(plan.chain.size());
    }
    log_render(record);
}

// Copies each reference into a string of its own, in the plan's order; the plan keeps its bytes.
std::vector<std::string> reference_bytes(const ShotImagePlan& plan) {
    std::vector<std::string> bytes;
    for (const ShotReference& reference : plan.references)
        bytes.emplace_back(reference.bytes.begin(), reference.bytes.end());
    return bytes;
}

// The call receives the prompt, the canvas and the reference images. Seed, steps and guidance
// appear in the log line but are not passed on.
KindedResult<std::string> render_on_cloud(GenerationServices& services,
                                          const GenerateShotImageInput& input,
                                          const ShotImagePlan& plan) {
    log::write(log::Level::Info, LOG_TARGET,
               fmt::format("[shot] generate width={} height={} -> openai_size={} steps={} "
                           "cfg={:.2f} mode={} refs={} seed={} prompt=\"{}\"",
                           plan.params.width, plan.params.height, size_text(plan),
                           plan.params.steps, plan.params.guidance, mode_text(plan),
                           plan.references.size(), plan.seed, plan.prompt));
    return request_cloud_image(services, plan.prompt, plan.params.width, plan.params.height,
                               reference_bytes(plan), input.project_id);
}

// The ComfyUI render of one attempt; a re-roll asks again with another seed.
RenderAttempt comfy_attempt(GenerationServices& services, const GenerateShotImageInput& input,
                            const ShotImagePlan& plan, const std::string& generation_id) {
    // Needs a plan with a workflow, so the caller has to send cloud plans elsewhere first.
    const comfy::SelectedWorkflow& selected = *plan.workflow;
    // Everything but the seed is fixed here once, so repeated attempts differ in the seed alone.
    // The generation id stays the same too, since they all belong to one row.
    comfy::ComfyRenderRequest request{
        .target = {.kind = comfy::TargetKind::Shot, .id = input.shot_id},
        .steps = plan.quality.steps,
        .dims = comfy::RenderSize{comfy_side(plan.params.width), comfy_side(plan.params.height)},
        .base_url = selected.base_url,
        .workflow_json = selected.api_json,
        .generation_id = generation_id,
        .prompt = plan.prompt,
        .chain_references = plan.chain,
        .lora_strength = plan.quality.lora_strength,
        .on_queued =
            prompt_id_keeper(storyboard::MediaTable::ShotStill, input.project_id, generation_id),
        .cfg = plan.params.guidance};
    // Freeform images go in this list and compiled ones in chain_references; a plan fills at most
    // one of the two.
    for (const ShotReference& reference : plan.references)
        request.references.push_back(
            {reference.role, std::string(reference.bytes.begin(), reference.bytes.end())});
    if (plan.compiled) request.guidance = plan.compiled->compiled.guidance;

    // The attempt owns its request but holds services and the plan by reference, so both must
    // outlive it. It is mutable because each call writes its seed into that request; calls
    // therefore have to come one after another.
    return [&services, &plan, request = std::move(request)](std::uint64_t seed) mutable {
        const comfy::SelectedWorkflow& workflow = *plan.workflow;
        log::write(
            log::Level::Info, LOG_TARGET,
            fmt::format("[shot] generate via comfyui workflow=\"{}\" ({}) family={} "
                        "width={} height={} steps={} cfg={:.2f} mode={} refs={} seed={} "
                        "prompt=\"{}\"",
                        workflow.workflow.name,
                        std::string_view(workflow.workflow.sha256).substr(0, 8),
                        workflow.workflow.profile.family, request.dims->width, request.dims->height,
                        request.steps ? std::to_string(*request.steps) : "baked", request.cfg,
                        mode_text(plan), plan.references.size(), seed, plan.prompt));
        request.seed = seed;
        // Blocks the calling thread until the render has ended, which also keeps the request
        // unchanged while it is in use.
        auto answer = comfy::run_with_admission(services.runtime.waiting_executor(), services.app,
                                                request, services.render)
                          .get();
        // Two layers of failure: here the run itself gave no answer, and its error is turned into
        // text. A render that answered with a failure is returned below as it came, kind included.
        if (!answer)
            return KindedResult<std::string>(
                std::unexpected("the ComfyUI render did not finish: " + answer.error().text()));
        return std::move(*answer);
    };
}

// The figure count of a compiled ComfyUI still: the enforcing plan for the
// attempt loop and the advisory count to start once the still is kept.
struct ShotGate {
    // Used during the render, while attempts can still be repeated.
    GateRun run;
    // Handed to finish and started only if the still was stored and the row marked rendered.
    figcount::AdvisoryRequest advisory;
};

// Builds both plans from the same switch, model check, framing and cast size, so the enforcing and
// the advisory count judge the same shot. Both also point at row.still, the path the kept picture
// is stored under.
ShotGate shot_gate(GenerationServices& services, const GenerateShotImageInput& input,
                   const CompiledShotRender& compiled, const NewRow& row) {
    const fs::path& app_dir = services.places.app_dir;
    const bool enabled = figcount::gate_switch(app_dir);
    const fs::path models = figcount::models_dir(app_dir);
    const bool installed = figure_models_installed(services);
    // A compiled shot without a framing passes an empty string to both plans.
    const std::string framing = compiled.framing.value_or("");
    // The seed callback copies the project and row ids, so it does not depend on this function's
    // arguments. Its failures are dropped: if the database cannot be opened, the row keeps the
    // seed it had. The advisory band takes whole numbers, rounded to nearest with halves away from
    // zero, so 62.5 becomes 63.
    ShotGate gate{
        .run = {.project_id = input.project_id,
                .generation_id = row.id,
                .target = figcount::ShotRender{input.shot_id},
                .height_band = compiled.height_band,
                .stored_file = row.still,
                .store_seed =
                    [project_id = input.project_id, id = row.id](std::uint64_t seed) {
                        // A fresh connection: none is held across the renders.
                        if (auto db = storyboard::open_storyboard_db(project_id)) {
                            (void)storyboard::store_still_seed(*db, id,
                                                               static_cast<std::int64_t>(seed));
                        }
                    },
                .plan = shot_gate_plan(enabled, installed, framing, compiled.cast_size)},
        .advisory = {
            .project_id = input.project_id,
            .generation_id = row.id,
            .shot_id = input.shot_id,
            .framing = framing,
            .models_dir = models,
            .image_path = row.still,
            .plan = advisory_gate_plan(enabled, installed, framing, compiled.cast_size),
            .band_low = static_cast<std::uint32_t>(std::lround(compiled.height_band.first)),
            .band_high = static_cast<std::uint32_t>(std::lround(compiled.height_band.second))}};
    return gate;
}

// Best effort: the row may be gone or the database locked, and the caller
// reports the failure itself.
void mark_error(storyboard::StoryboardDb& db, std::string_view generation_id,
                std::string_view text) {
    (void)storyboard::fail_still_render(db, generation_id, text);
}

// A directory that already exists is no error, so later stills of the same shot pass straight
// through to the write.
Result<void> store_still(const fs::path& still, std::string_view bytes) {
    std::error_code made;
    fs::create_directories(still.parent_path(), made);
    if (made) return std::unexpected(AppError(IoError::from_error_code(made)));
    return write_file_atomically(still, bytes);
}

// Waits for the task to end, which is what lets the task borrow the bytes by reference instead of
// copying them.
void write_thumbnail(Runtime& runtime, const std::string& bytes, const fs::path& still) {
    // A thumbnail task that fails or is dropped leaves the still as it is.
    (void)runtime
        .spawn_blocking([&bytes, still] {
            write_thumbnail_best_effort(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                still);
        })
        .get();
}

// Reads the size from the stored file, so store_still has to have succeeded first. A file that
// cannot be read as a picture returns an error and leaves it to the caller to mark the row.
Result<void> mark_rendered(storyboard::StoryboardDb& db, const NewRow& row, const fs::path& still,
                           std::size_t file_size, const Clock& clock) {
    // The size of the file itself, so whatever shows or animates the still is never distorted;
    // a render that is no picture is a failed render, not a rendered row.
    const auto size = tolvane::vips_image::read_image_size(still);
    if (!size) {
        return std::unexpected(
            AppError::internal("the rendered picture cannot be read: " + size.error().message));
    }
    return storyboard::finish_still_render(db, row.id,
                                           {.file_size = static_cast<std::int64_t>(file_size),
                                            .width = std::int64_t{size->width},
                                            .height = std::int64_t{size->height}},
                                           clock.now());
}

// Common end of the cloud, freeform and compiled paths. The order matters: the file is written
// before its size is read, and the row is marked rendered only after both. A failed render, store
// or mark writes its text to the row and then returns the error.
Result<storyboard::StoryboardShotGeneration> finish(
    GenerationServices& services, const GenerateShotImageInput& input, const NewRow& row,
    KindedResult<std::string> rendered, std::optional<figcount::AdvisoryRequest> advisory) {
    // Opened after the render has ended, so the connection is not held through the wait.
    auto db = TRY(storyboard::open_storyboard_db(input.project_id));
    if (!rendered) {
        mark_error(db, row.id, rendered.error().message);
        // The row gets the plain message, while the returned error also carries the rejection as
        // its cause.
        return std::unexpected(failed_render(rendered.error()));
    }
    const fs::path& still = row.still;
    if (auto stored = store_still(still, *rendered); !stored) {
        mark_error(db, row.id, stored.error().message());
        return std::unexpected(std::move(stored).error());
    }
    // Done before the row is marked, so a thumbnail has already been attempted when the row first
    // reads as rendered.
    write_thumbnail(services.runtime, *rendered, still);
    if (auto marked = mark_rendered(db, row, still, rendered->size(), services.clock); !marked) {
        mark_error(db, row.id, marked.error().message());
        return std::unexpected(std::move(marked).error());
    }
    // Empty for cloud and freeform renders, which start no count. It comes last, so a still that
    // failed to store or to be marked is never counted.
    if (advisory) start_advisory_count(services, std::move(*advisory));
    // Read back from the database, so the caller gets the row as stored, with the real size rather
    // than the planned one.
    return storyboard::load_shot_generation(db, input.project_id, row.id);
}

}  // namespace

// Runs the whole generation on the calling thread and returns once the row is finished or failed.
// Errors before the insert leave no row. Only planning can set no_route; an ordinary error from a
// later step converts to a RunFailure with that flag false.
RunResult<storyboard::StoryboardShotGeneration> generate_shot_image(
    const GenerateShotImageInput& input, GenerationServices& services, const RowInserted& on_row) {
    const ShotImagePlan plan = TRY(plan_shot_image(input, services.places.app_dir));
    NewRow row{.id = uuid_v4(), .created_at = rfc3339_utc(services.clock.now())};
    // File name and path are derived from the new id, so they are filled in after it and before
    // insert_row, which stores the name.
    row.file_name = storyboard::still_file_name(row.id);
    row.still = storyboard::shot_image_path(input.project_id, input.shot_id) / row.file_name;
    TRY(insert_row(input, plan, row));
    // Comes after the insert has succeeded, so the id handed out belongs to an existing row. An
    // empty callback is allowed and skipped.
    if (on_row) on_row(row.id);
    log_the_render(input, plan, row);

    if (is_cloud(plan))
        return finish(services, input, row, render_on_cloud(services, input, plan), {});
    const RenderAttempt attempt = comfy_attempt(services, input, plan, row.id);
    // A freeform ComfyUI render makes a single attempt with the planned seed: it has no compiled
    // framing or cast size to check a count against.
    if (!plan.compiled) return finish(services, input, row, attempt(plan.seed), {});
    ShotGate gate = shot_gate(services, input, *plan.compiled, row);
    // The first attempt uses the planned seed. The kept bytes may come from a later attempt, which
    // is why the gate was given a way to store a seed.
    auto kept = gate_and_reroll(services, gate.run, plan.seed, attempt);
    KindedResult<std::string> rendered = kept ? KindedResult<std::string>(std::move(kept->bytes))
                                              : std::unexpected(std::move(kept).error());
    return finish(services, input, row, std::move(rendered), std::move(gate.advisory));
}

}  // namespace tolvane::imagegen
