#pragma once
// The rows that shot generation leaves behind, one per attempt: stills in
// storyboard_shot_generations and clips in storyboard_shot_video_generations,
// and the two requests that start them. Image generation writes every field;
// the records' absent fields are left out of their JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "storyboard/comfy_quality.hpp"
#include "storyboard/record_options.hpp"

namespace tolvane::storyboard {

struct StoryboardShotGeneration {
    std::string id;
    std::string shot_id;
    std::string project_id;
    // "generating", then "rendered" or "error".
    std::string status;
    // Under .studio/storyboard/shots/; recorded at creation, the file exists once rendered.
    std::optional<std::string> image_path;
    std::optional<std::string> prompt_used;
    std::optional<std::string> negative_prompt_used;
    std::optional<std::int64_t> seed_used;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::optional<std::int64_t> file_size;
    std::optional<std::string> style_lora;
    std::optional<double> style_lora_strength;
    std::optional<std::string> source_image_id;
    std::optional<std::string> source_image_path;
    std::optional<double> source_strength;
    // References passed to the pipeline (subject, location and items together).
    std::int32_t refs_used = 0;
    // Absent when the workflow ran on its own built-in step count.
    std::optional<std::int32_t> steps_used;
    std::optional<std::string> error_message;
    std::string created_at;
    std::optional<std::string> rendered_at;
    // "cloud" or "comfyui".
    std::string backend;
    std::optional<std::string> workflow_id;
    // SHA-256 of the workflow's API-format JSON at generation time.
    std::optional<std::string> workflow_hash;
    // Project-relative paths of the still and its thumbnail (shot_files), filled
    // where the row is read; not columns.
    std::string file_path;
    std::string thumb_path;
};
BOOST_DESCRIBE_STRUCT(StoryboardShotGeneration, (),
                      (id, shot_id, project_id, status, image_path, prompt_used,
                       negative_prompt_used, seed_used, width, height, file_size, style_lora,
                       style_lora_strength, source_image_id, source_image_path, source_strength,
                       refs_used, steps_used, error_message, created_at, rendered_at, backend,
                       workflow_id, workflow_hash, file_path, thumb_path))
constexpr auto json_record(std::type_identity<StoryboardShotGeneration>) {
    return response_record("image_path", "prompt_used", "negative_prompt_used", "seed_used",
                           "width", "height", "file_size", "style_lora", "style_lora_strength",
                           "source_image_id", "source_image_path", "source_strength", "steps_used",
                           "error_message", "rendered_at", "workflow_id", "workflow_hash");
}

struct StoryboardShotVideoGeneration {
    std::string id;
    std::string shot_id;
    std::string project_id;
    std::string status;
    // Absent until the row turns "rendered".
    std::optional<std::string> video_path;
    // The first-frame still (".poster.jpg"); best effort, absent when extraction failed.
    std::optional<std::string> poster_path;
    std::optional<std::string> prompt_used;
    std::optional<std::int64_t> seed_used;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    // Frames rendered, snapped to the model's grid (17k + 5).
    std::optional<std::int32_t> frames;
    std::int32_t fps = 24;
    std::optional<double> duration_secs;
    bool has_audio = true;
    // Stills used as first and last frame; may name rows deleted since.
    std::optional<std::string> first_frame_generation_id;
    std::optional<std::string> last_frame_generation_id;
    std::int32_t refs_used = 0;
    std::optional<std::int32_t> steps_used;
    std::optional<std::int64_t> file_size;
    std::optional<std::string> error_message;
    std::string created_at;
    std::optional<std::string> rendered_at;
    std::string backend;
    std::optional<std::string> workflow_id;
    std::optional<std::string> workflow_hash;
    // Project-relative paths of the clip and its poster (shot_files), filled where
    // the row is read; not columns.
    std::string video_file_path;
    std::string poster_file_path;
};
BOOST_DESCRIBE_STRUCT(StoryboardShotVideoGeneration, (),
                      (id, shot_id, project_id, status, video_path, poster_path, prompt_used,
                       seed_used, width, height, frames, fps, duration_secs, has_audio,
                       first_frame_generation_id, last_frame_generation_id, refs_used, steps_used,
                       file_size, error_message, created_at, rendered_at, backend, workflow_id,
                       workflow_hash, video_file_path, poster_file_path))
constexpr auto json_record(std::type_identity<StoryboardShotVideoGeneration>) {
    return response_record("video_path", "poster_path", "prompt_used", "seed_used", "width",
                           "height", "frames", "duration_secs", "first_frame_generation_id",
                           "last_frame_generation_id", "steps_used", "file_size", "error_message",
                           "rendered_at", "workflow_id", "workflow_hash");
}

// One still of a shot. With promptkit true the prompt and the canvas come
// from the shot's compiled payload and prompt, width and height are ignored.
struct GenerateShotImageInput {
    std::string project_id;
    std::string shot_id;
    std::string prompt;
    std::optional<std::int64_t> seed;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    // Ignored when quality is given.
    std::optional<std::uint32_t> num_steps;
    std::optional<float> guidance_scale;
    std::optional<std::string> style_lora;
    std::optional<float> style_lora_strength;
    // Turbo LoRA strength on the ComfyUI path; 0 bypasses it; ignored with quality.
    std::optional<float> lora_strength;
    std::optional<ComfyQuality> quality;
    // Absent: true when a subject is bound.
    std::optional<bool> use_subject_reference;
    std::optional<float> source_strength;
    std::optional<bool> subject_ref_only;
    std::optional<bool> upscale_refs;
    std::optional<bool> promptkit;
};
BOOST_DESCRIBE_STRUCT(GenerateShotImageInput, (),
                      (project_id, shot_id, prompt, seed, width, height, num_steps, guidance_scale,
                       style_lora, style_lora_strength, lora_strength, quality,
                       use_subject_reference, source_strength, subject_ref_only, upscale_refs,
                       promptkit))
constexpr auto json_record(std::type_identity<GenerateShotImageInput>) {
    return request_record("seed", "width", "height", "num_steps", "guidance_scale", "style_lora",
                          "style_lora_strength", "lora_strength", "quality",
                          "use_subject_reference", "source_strength", "subject_ref_only",
                          "upscale_refs", "promptkit");
}

// One clip of a shot.
struct GenerateShotVideoInput {
    std::string project_id;
    std::string shot_id;
    std::string prompt;
    std::optional<std::string> first_frame_generation_id;
    std::optional<std::string> last_frame_generation_id;
    std::optional<bool> text_only;
    std::optional<double> duration_secs;
    std::optional<std::int64_t> seed;
    std::optional<ComfyQuality> quality;
    std::optional<std::string> workflow_id;
    std::optional<bool> use_references;
};
BOOST_DESCRIBE_STRUCT(GenerateShotVideoInput, (),
                      (project_id, shot_id, prompt, first_frame_generation_id,
                       last_frame_generation_id, text_only, duration_secs, seed, quality,
                       workflow_id, use_references))
constexpr auto json_record(std::type_identity<GenerateShotVideoInput>) {
    return request_record("first_frame_generation_id", "last_frame_generation_id", "text_only",
                          "duration_secs", "seed", "quality", "workflow_id", "use_references");
}

}  // namespace tolvane::storyboard
