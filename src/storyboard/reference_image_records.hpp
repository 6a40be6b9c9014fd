#pragma once
// Reference images of asset versions: the record of one image (a row of
// asset_reference_images plus its computed absolute path) and the three
// requests of asset reference generation, upload and update, which image
// generation serves. The record's absent fields are left out of its JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "storyboard/comfy_quality.hpp"
#include "storyboard/record_options.hpp"

namespace tolvane::storyboard {

// One image of a version; at most one per version is starred, the source of
// its next image-to-image generation. The file is imagePath inside the
// project's .studio/storyboard/refs folder.
struct AssetReferenceImage {
    std::string id;
    std::string asset_version_id;
    std::string project_id;
    // "generating", "rendered" or "error"; it only moves forward.
    std::string status;
    std::optional<std::string> image_path;
    std::string label;
    bool starred = false;
    bool locked = false;
    bool uploaded_by_user = false;
    std::optional<std::string> prompt_used;
    std::optional<std::string> negative_prompt_used;
    // The seed's 64 bits; a seed above the signed range reads negative.
    std::optional<std::int64_t> seed_used;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::optional<std::int64_t> file_size;
    std::optional<std::string> style_lora;
    std::optional<float> style_lora_strength;
    std::optional<std::string> subject_lora;
    std::optional<float> subject_lora_strength;
    std::optional<std::string> source_image_id;
    std::optional<std::string> source_image_path;
    std::optional<float> source_strength;
    std::optional<std::string> error_message;
    std::string created_at;
    std::optional<std::string> rendered_at;
    // Never stored: the refs folder joined with imagePath, for the asset protocol.
    std::optional<std::string> absolute_path;
    // "cloud" or "comfyui"; "upload" for an image the user added.
    std::string backend;
    std::optional<std::string> workflow_id;
    std::optional<std::string> workflow_hash;
};
BOOST_DESCRIBE_STRUCT(AssetReferenceImage, (),
                      (id, asset_version_id, project_id, status, image_path, label, starred, locked,
                       uploaded_by_user, prompt_used, negative_prompt_used, seed_used, width,
                       height, file_size, style_lora, style_lora_strength, subject_lora,
                       subject_lora_strength, source_image_id, source_image_path, source_strength,
                       error_message, created_at, rendered_at, absolute_path, backend, workflow_id,
                       workflow_hash))
constexpr auto json_record(std::type_identity<AssetReferenceImage>) {
    return response_record("image_path", "prompt_used", "negative_prompt_used", "seed_used",
                           "width", "height", "file_size", "style_lora", "style_lora_strength",
                           "subject_lora", "subject_lora_strength", "source_image_id",
                           "source_image_path", "source_strength", "error_message", "rendered_at",
                           "absolute_path", "workflow_id", "workflow_hash");
}

// One new image for a version: text-to-image, or image-to-image from the
// version's starred image when useStarredAsReference is true.
struct GenerateAssetReferenceInput {
    std::string project_id;
    std::string asset_version_id;
    std::optional<std::string> prompt_override;
    std::optional<std::int64_t> seed;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<std::uint32_t> num_steps;
    std::optional<float> guidance_scale;
    std::optional<std::string> style_lora;
    std::optional<float> style_lora_strength;
    std::optional<std::string> subject_lora;
    std::optional<float> subject_lora_strength;
    std::optional<float> lora_strength;
    std::optional<ComfyQuality> quality;
    bool use_starred_as_reference = false;
    std::optional<float> source_strength;
    std::optional<std::string> label;
    std::optional<bool> promptkit;
};
BOOST_DESCRIBE_STRUCT(GenerateAssetReferenceInput, (),
                      (project_id, asset_version_id, prompt_override, seed, width, height,
                       num_steps, guidance_scale, style_lora, style_lora_strength, subject_lora,
                       subject_lora_strength, lora_strength, quality, use_starred_as_reference,
                       source_strength, label, promptkit))
constexpr auto json_record(std::type_identity<GenerateAssetReferenceInput>) {
    return request_record("prompt_override", "seed", "width", "height", "num_steps",
                          "guidance_scale", "style_lora", "style_lora_strength", "subject_lora",
                          "subject_lora_strength", "lora_strength", "quality",
                          "use_starred_as_reference", "source_strength", "label", "promptkit");
}

// Stars (moving the star), locks or relabels one image; none leaves a field.
struct UpdateAssetReferenceImageInput {
    std::string project_id;
    std::string image_id;
    std::optional<bool> starred;
    std::optional<bool> locked;
    std::optional<std::string> label;
};
BOOST_DESCRIBE_STRUCT(UpdateAssetReferenceImageInput, (),
                      (project_id, image_id, starred, locked, label))
constexpr auto json_record(std::type_identity<UpdateAssetReferenceImageInput>) {
    return request_record("starred", "locked", "label");
}

// An image file the user picked; only its path crosses the interface.
struct UploadAssetReferenceImageInput {
    std::string project_id;
    std::string asset_version_id;
    std::string source_path;
    std::optional<std::string> label;
};
BOOST_DESCRIBE_STRUCT(UploadAssetReferenceImageInput, (),
                      (project_id, asset_version_id, source_path, label))
constexpr auto json_record(std::type_identity<UploadAssetReferenceImageInput>) {
    return request_record("label");
}

}  // namespace tolvane::storyboard
