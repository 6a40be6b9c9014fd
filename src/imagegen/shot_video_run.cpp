/*
 * A clip's render is a chain of deferred steps: a blocking task plans the clip and inserts its
 * row, a continuation starts the render, and a second blocking task stores the result and closes
 * the row. The steps share the request through ClipRun and, once the row exists, one immutable
 * StartedClip, both kept alive by shared pointers in the continuations. GenerationServices is held
 * by reference, so it must outlive the whole chain. Results arrive nested: the outer one tells
 * whether the task ran, the inner one what its work answered.
 */
#include "imagegen/shot_video_run.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "comfy_render/render_run.hpp"
#include "comfy_render/run_endings.hpp"
#include "imagegen/clip_streams.hpp"
#include "imagegen/ffmpeg_sidecar.hpp"
#include "imagegen/interrupted_renders.hpp"
#include "imagegen/poster_frame.hpp"
#include "imagegen/prompt_log.hpp"
#include "imagegen/run_failure.hpp"
#include "imagegen/shot_video_plan.hpp"
#include "imagegen/video_frames.hpp"
#include "infra/atomic_write.hpp"
#include "infra/log.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "storyboard/clip_render_rows.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_files.hpp"
#include "storyboard/shot_videos.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;
using storyboard::GenerateShotVideoInput;
using storyboard::StoryboardShotVideoGeneration;

constexpr std::string_view LOG_TARGET = "storyboard_shot_imagegen";
constexpr std::string_view BACKEND = "comfyui";
// A clip may take far longer than a still's default limit.
constexpr std::chrono::seconds VIDEO_RENDER_TIME_LIMIT{2700};
// Sent for each clip whatever its tier, since the plan's sampling carries just steps and LoRA
// strength.
constexpr double VIDEO_CFG = 1.0;

// What the steps after the insert need. start_clip hands one out after the insert succeeded, so
// whoever holds it can count on a row with this id to finish or to mark as failed.
struct StartedClip {
    VideoRenderPlan plan;
    std::string id;
};

// Absent stays absent, so a clip that ran on the workflow's own step count is stored without
// steps_used instead of with 0. The cast does not check the range and expects at most 2147483647.
std::optional<std::int32_t> narrowed(const std::optional<std::uint32_t>& value) {
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// Checks and plans the clip, then inserts its "generating" row.
Result<StartedClip> start_clip(const GenerateShotVideoInput& input, const fs::path& app_dir,
                               const Clock& clock) {
    auto db = TRY(storyboard::open_storyboard_db(input.project_id));
    // The plan comes first, so a refusal leaves through TRY before there is a row. Braced
    // initialisation runs left to right, which means an id is drawn just for an accepted plan.
    StartedClip started{TRY(prepare_shot_video(db, input, app_dir)), uuid_v4()};
    const VideoRenderPlan& plan = started.plan;
    // The row refers to the stills by generation id; a clip without that keyframe stores null.
    auto frame_id = [](const std::optional<VideoKeyframe>& frame) -> std::optional<std::string> {
        if (!frame) return std::nullopt;
        return frame->generation_id;
    };
    // Size, length and audio are expectations here, taken from the plan and the workflow's
    // profile. store_clip replaces them with measured values once the file's streams can be read.
    TRY(storyboard::insert_clip_render(
        db, {.id = started.id,
             .shot_id = input.shot_id,
             .project_id = input.project_id,
             .prompt_used = plan.prompt,
             .seed_used = plan.seed,
             .width = static_cast<std::int32_t>(plan.width),
             .height = static_cast<std::int32_t>(plan.height),
             .frames = plan.frames,
             .fps = VIDEO_FPS,
             .duration_secs = plan.duration_secs,
             .has_audio = plan.workflow.workflow.profile.native_audio,
             .first_frame_generation_id = frame_id(plan.first_frame),
             .last_frame_generation_id = frame_id(plan.last_frame),
             .refs_used = static_cast<std::int32_t>(plan.references.size()),
             .steps_used = narrowed(plan.sampling.steps),
             .created_at = rfc3339_utc(clock.now()),
             .backend = std::string(BACKEND),
             .workflow_id = plan.workflow.workflow.id,
             .workflow_hash = plan.workflow.workflow.sha256}));
    return started;
}

// Called before the request is handed over, so a render that later fails still has its prompt and
// settings on record.
void log_clip_render(const GenerateShotVideoInput& input, const StartedClip& clip) {
    const VideoRenderPlan& plan = clip.plan;
    const comfy::ComfyWorkflowInfo& workflow = plan.workflow.workflow;
    std::vector<std::string> roles;
    for (const ShotReference& reference : plan.references) roles.push_back(reference.role);
    log_render({.backend = RenderBackend::ComfyUi,
                .project_id = input.project_id,
                .generation_id = clip.id,
                .target = {.kind = RenderTargetKind::ShotVideo, .id = input.shot_id},
                .workflow = RenderWorkflow{workflow.id, workflow.sha256},
                .quality = plan.final_tier ? RenderQuality::Final : RenderQuality::Draft,
                .steps = plan.sampling.steps,
                .seed = static_cast<std::uint64_t>(plan.seed),
                .dims = fmt::format("{}x{}", plan.width, plan.height),
                .reference_roles = roles,
                .kind = RenderKind::Video,
                .frames = static_cast<std::uint32_t>(plan.frames),
                .mode = PromptMode::Freeform,
                .prompt = plan.prompt});
    // "baked" stands for absent steps, where the workflow keeps its own count. The hash is cut to
    // its first 8 characters; the structured entry above holds it whole.
    log::info(LOG_TARGET,
              "[shot-video] generate via comfyui workflow=\"{}\" ({}) family={} {}x{} frames={} "
              "fps={} steps={} seed={} refs={} first={} last={} prompt=\"{}\"",
              workflow.id, workflow.sha256.substr(0, 8), workflow.profile.family, plan.width,
              plan.height, plan.frames, VIDEO_FPS,
              plan.sampling.steps ? std::to_string(*plan.sampling.steps) : "baked", plan.seed,
              plan.references.size(), plan.first_frame.has_value(), plan.last_frame.has_value(),
              plan.prompt);
}

// Copies out of the plan instead of moving, because the clip is const and shared with the
// continuation that runs after the render.
comfy::ComfyRenderRequest render_request(const GenerateShotVideoInput& input,
                                         const StartedClip& clip) {
    const VideoRenderPlan& plan = clip.plan;
    // Steps and LoRA strength stay optional, as absent means the workflow's own value is left
    // alone. The callback gets the table, project and row id, not a connection, because this run
    // has none open by the time the render is queued.
    comfy::ComfyRenderRequest request{
        .target = {.kind = comfy::TargetKind::Shot, .id = input.shot_id},
        .steps = plan.sampling.steps,
        .dims = comfy::RenderSize{plan.width, plan.height},
        .frames = static_cast<std::uint32_t>(plan.frames),
        .base_url = plan.workflow.base_url,
        .workflow_json = plan.workflow.api_json,
        .generation_id = clip.id,
        .prompt = plan.prompt,
        .lora_strength = plan.sampling.lora_strength,
        .on_queued = prompt_id_keeper(storyboard::MediaTable::ShotClip, input.project_id, clip.id),
        .time_limit = VIDEO_RENDER_TIME_LIMIT,
        .seed = static_cast<std::uint64_t>(plan.seed),
        .cfg = VIDEO_CFG,
        .video = true,
        .video_slots = true};
    for (const ShotReference& reference : plan.references) {
        request.references.push_back(
            {reference.role, std::string(reference.bytes.begin(), reference.bytes.end())});
    }
    // Each keyframe is labelled by its role, so a clip with just a last frame sends one "last"
    // entry, and a text-only clip sends none.
    if (plan.first_frame) request.keyframes.push_back({"first", plan.first_frame->png});
    if (plan.last_frame) request.keyframes.push_back({"last", plan.last_frame->png});
    return request;
}

// Best effort: the row is already lost when this fails too.
void mark_error(storyboard::StoryboardDb& db, std::string_view clip_id, std::string_view message) {
    (void)storyboard::fail_clip_render(db, clip_id, message);
}

// The poster's file name, or none when ffmpeg could not give one.
std::optional<std::string> write_poster(const fs::path& clip_file, std::string_view clip_id) {
    const std::string name = storyboard::poster_file_name(clip_id);
    // The poster lies beside the clip, but the bare name is returned, as the row stores file names
    // without their folder: clip "ab12" gives "ab12.poster.jpg".
    const fs::path poster = clip_file.parent_path() / name;
    auto extracted = extract_poster_frame(ffmpeg_sidecar_path(), clip_file, poster);
    if (!extracted) {
        log::write(log::Level::Warn, LOG_TARGET,
                   "could not extract the clip's poster frame — the render itself is unaffected",
                   {{"file", poster.string()}, {"error", extracted.error()}});
        return std::nullopt;
    }
    // Success from the extraction does not prove there is a file, and a row must not name a poster
    // that is missing. With the error_code overload a path that cannot be examined counts as no
    // file instead of throwing.
    std::error_code error;
    if (!fs::is_regular_file(poster, error)) {
        log::write(log::Level::Warn, LOG_TARGET,
                   "ffmpeg reported success but wrote no poster frame",
                   {{"file", poster.string()}});
        return std::nullopt;
    }
    return name;
}

// What the user reads when the file ComfyUI answered holds no moving picture.
std::string_view not_a_video_sentence(ClipProbeCause cause) {
    using comfy::RunEnding;
    // Any cause but SingleFrame gets the "no video stream" sentence, Unread too, so read_streams
    // has to deal with Unread before it asks for these words.
    return comfy::run_ending_words(cause == ClipProbeCause::SingleFrame
                                       ? RunEnding::ClipOfOneStill
                                       : RunEnding::ClipWithoutVideo);
}

// The stored clip's own streams, or none when ffmpeg cannot tell: the row then
// keeps what the render asked for. A file that holds no moving picture is
// removed and refused.
Result<std::optional<ClipStreams>> read_streams(const fs::path& clip_file) {
    auto streams = probe_clip_streams(ffmpeg_sidecar_path(), clip_file);
    if (streams) return *streams;
    const ClipProbeError& failure = streams.error();
    // Unread says nothing against the clip, so the file stays and the empty answer counts as
    // success. This test must precede the removal below, or a probe that merely failed would
    // delete a finished render.
    if (failure.cause == ClipProbeCause::Unread) {
        log::write(log::Level::Warn, LOG_TARGET,
                   "could not read the clip's streams — its row keeps the size and length asked "
                   "for",
                   {{"file", clip_file.string()}, {"error", failure.text}});
        return std::nullopt;
    }
    log::write(log::Level::Warn, LOG_TARGET, "the clip ComfyUI returned is not a video",
               {{"file", clip_file.string()}, {"error", failure.text}});
    std::error_code removed;
    // remove also returns false, with no error set, when the file was already gone; checking the
    // error as well keeps that case out of the log. A failed removal does not change the refusal
    // returned below.
    if (!fs::remove(clip_file, removed) && removed) {
        log::write(log::Level::Warn, LOG_TARGET, "could not remove the file that is not a video",
                   {{"file", clip_file.string()}, {"error", removed.message()}});
    }
    // This sentence reaches both the caller and, through finish_clip, the row; the probe's own
    // text goes to the log alone.
    return std::unexpected(AppError::internal(std::string(not_a_video_sentence(failure.cause))));
}

// The row is finished last, after the file is written and probed, so it never counts as rendered
// ahead of its file. An early return here leaves the row as it was, and finish_clip then marks it.
Result<void> store_clip(storyboard::StoryboardDb& db, const GenerateShotVideoInput& input,
                        std::string_view clip_id, std::string_view bytes, const Clock& clock) {
    const std::string clip_name = storyboard::clip_file_name(clip_id);
    const fs::path clip_file =
        TRY(storyboard::shot_media_path(input.project_id, input.shot_id, clip_name));
    std::error_code made;
    fs::create_directories(clip_file.parent_path(), made);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists, as it does for a shot's second clip.
    if (made) return std::unexpected(AppError(IoError::from_error_code(made)));
    // The probe and the poster both work from a path, so the bytes must be on disk before either
    // runs.
    TRY(write_file_atomically(clip_file, bytes));
    // A refusal leaves here before the poster step, which would otherwise look for a file that was
    // just removed.
    const std::optional<ClipStreams> streams = TRY(read_streams(clip_file));
    const std::optional<std::string> poster = write_poster(clip_file, clip_id);
    // Null where the streams could not be read, so those columns stay as asked.
    storyboard::RenderedClip clip{.video_path = clip_name,
                                  .poster_path = poster,
                                  .file_size = static_cast<std::int64_t>(bytes.size())};
    // Measured values win: a clip planned at 1280x720 whose file measures 1280x704 ends with 704
    // in its row, while an unreadable one keeps 720.
    if (streams) {
        clip.width = streams->width;
        clip.height = streams->height;
        clip.has_audio = streams->has_audio;
        clip.frames = streams->frames;
        clip.duration_secs = streams->duration_secs;
    }
    return storyboard::finish_clip_render(db, clip_id, clip, clock.now());
}

// After the render: the row finished one way or the other, then re-read.
Result<StoryboardShotVideoGeneration> finish_clip(const GenerateShotVideoInput& input,
                                                  std::string_view clip_id,
                                                  const KindedResult<std::string>& rendered,
                                                  const Clock& clock) {
    // Opened before the outcome is looked at, because success and failure both write to the row.
    auto db = TRY(storyboard::open_storyboard_db(input.project_id));
    if (!rendered) {
        // The row gets the plain message; failed_render shapes the error that the caller receives.
        mark_error(db, clip_id, rendered.error().message);
        return std::unexpected(failed_render(rendered.error()));
    }
    if (auto stored = store_clip(db, input, clip_id, *rendered, clock); !stored) {
        // The message is read before the next line moves the error away.
        mark_error(db, clip_id, stored.error().message());
        return std::unexpected(std::move(stored).error());
    }
    // Read back so that the answer shows the columns as they now stand, whether measured or still
    // as asked.
    return storyboard::load_video_generation(db, input.project_id, clip_id);
}

// One clip's run, shared by its steps.
struct ClipRun {
    // Shared, not referenced, because the tasks run after generate_shot_video has returned. Copies
    // of ClipRun all point to this one input.
    std::shared_ptr<const GenerateShotVideoInput> input;
    GenerationServices& services;
};

// The row of a clip whose finishing never ran (the runtime is stopping) or threw.
Result<StoryboardShotVideoGeneration> unfinished(const GenerateShotVideoInput& input,
                                                 const std::string& clip_id, AppError error) {
    // If the database cannot be opened either, the row stays unmarked and the caller still gets
    // the first error, not this one.
    if (auto db = storyboard::open_storyboard_db(input.project_id))
        mark_error(*db, clip_id, error.message());
    return std::unexpected(std::move(error));
}

// After the render, whatever its outcome: the row and the files.
ShotVideoAnswer finish_rendered(const ClipRun& run, std::shared_ptr<const StartedClip> clip,
                                Result<KindedResult<std::string>> outcome) {
    // A render that never ran is folded into the same shape as one that failed, so finish_clip has
    // a single failure path and marks the row in both cases.
    KindedResult<std::string> rendered =
        outcome ? std::move(*outcome) : std::unexpected(outcome.error().display());
    // The rendered bytes are moved into the task to spare a copy of a whole video; the clock is
    // captured by reference from the services.
    auto finishing = run.services.runtime.spawn_blocking(
        [input = run.input, clip, rendered = std::move(rendered), &clock = run.services.clock] {
            return finish_clip(*input, clip->id, rendered, clock);
        });
    return ShotVideoAnswer::after(
        std::move(finishing),
        [input = run.input, clip](Result<Result<StoryboardShotVideoGeneration>> finished)
            -> Result<StoryboardShotVideoGeneration> {
            // An error inside finished was already written to the row by finish_clip where it
            // could be. An outer error means that work did not complete, so the row is marked here
            // instead.
            if (finished) return std::move(*finished);
            return unfinished(*input, clip->id, std::move(finished).error());
        });
}

// After the row was inserted: the render.
ShotVideoAnswer render_started(const ClipRun& run, Result<Result<StartedClip>> started) {
    // Neither failure leaves a clip to go on with: the first is the task's own, the second a
    // refusal from start_clip. Both checks must come before the double dereference below.
    if (!started) return std::unexpected(std::move(started).error());
    if (!*started) return std::unexpected(std::move(*started).error());
    auto clip = std::make_shared<const StartedClip>(std::move(**started));
    log_clip_render(*run.input, *clip);
    auto rendering =
        comfy::run_with_admission(run.services.runtime.waiting_executor(), run.services.app,
                                  render_request(*run.input, *clip), run.services.render);
    return ShotVideoAnswer::after(std::move(rendering),
                                  [run, clip](Result<KindedResult<std::string>> outcome) {
                                      return finish_rendered(run, clip, std::move(outcome));
                                  });
}

}  // namespace

ShotVideoAnswer generate_shot_video(const GenerateShotVideoInput& request,
                                    GenerationServices& services) {
    // The caller's request may be gone before the first task starts, so the chain works on its own
    // copy.
    const ClipRun run{std::make_shared<const GenerateShotVideoInput>(request), services};
    auto starting = services.runtime.spawn_blocking(
        [input = run.input, app_dir = services.places.app_dir, &clock = services.clock] {
            return start_clip(*input, app_dir, clock);
        });
    return ShotVideoAnswer::after(std::move(starting), [run](Result<Result<StartedClip>> started) {
        return render_started(run, std::move(started));
    });
}

}  // namespace tolvane::imagegen
