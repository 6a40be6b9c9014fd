#pragma once
// Commands of the local engines this build does not carry (the MLX codec
// voices, local FLUX generation, the local denoiser): their arguments are
// decoded like every command's, then each answers a fixed value at once. They
// load nothing, touch nothing and log nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "imagegen/records.hpp"
#include "infra/result.hpp"

namespace tolvane::app::unbuilt {

// Callers receive this text unchanged as the error string, and the codec functions that fail all
// share it.
inline constexpr std::string_view MLX_UNAVAILABLE = "MLX not available (feature not enabled)";
inline constexpr std::string_view LOCAL_IMAGEGEN_ARCHIVED =
    "Local image generation is archived in this build (cloud-only).";

using Lora = std::tuple<std::string, float>;
using ReferenceImage = std::tuple<std::vector<std::uint8_t>, std::uint32_t, std::uint32_t>;

// Fails with MLX_UNAVAILABLE and never answers false, unlike flux_check_models, so callers must
// handle the error branch.
TextResult<bool> codec_mlx_check_models();
TextResult<void> codec_mlx_unavailable();
TextResult<std::vector<std::string>> codec_mlx_list_voices();
TextResult<void> codec_mlx_delete_voice(std::string_view voice_name);
TextResult<std::string> codec_mlx_download_voice_demo(std::string_view voice_name,
                                                      std::string_view r2_path);
TextResult<std::string> codec_mlx_generate(std::string_view text,
                                           std::optional<std::string_view> ref_audio_path,
                                           std::string_view output_path,
                                           std::optional<std::uint64_t> max_tokens,
                                           std::optional<std::string_view> voice_id);
TextResult<std::vector<std::string>> flux_list_loras();
// Answers false for each variant, an unknown one included, and has no error case.
TextResult<bool> flux_check_models(std::string_view variant);
TextResult<std::vector<std::uint8_t>> flux_generate(std::string_view prompt, std::uint32_t width,
                                                    std::uint32_t height, std::uint32_t num_steps,
                                                    std::uint64_t seed,
                                                    std::optional<float> guidance_scale,
                                                    const std::vector<Lora>& loras,
                                                    std::string_view variant);
// The reference images come before the LoRAs here, and the variant is last in both generate
// functions.
TextResult<std::vector<std::uint8_t>> flux_generate_img2img(
    std::string_view prompt, std::uint32_t width, std::uint32_t height, std::uint32_t num_steps,
    std::uint64_t seed, std::optional<float> guidance_scale,
    const std::vector<ReferenceImage>& reference_images, const std::vector<Lora>& loras,
    std::string_view variant);
TextResult<void> local_imagegen_unavailable();
TextResult<void> denoise_delete();
// Reports Idle each time, since no work is ever started that could change it.
TextResult<imagegen::DenoiseStatus> denoise_status();

}  // namespace tolvane::app::unbuilt
