/*
 * Answers calls for local speech and image engines with constants, so no call here can block or
 * depend on earlier ones. Most functions delegate to one of two private helpers that wrap a fixed
 * message as an error. The others succeed with an empty list, false, an idle status or no value,
 * and no state is shared between calls.
 */
#include "app/unbuilt_features.hpp"

namespace tolvane::app::unbuilt {

namespace {
// A bare std::unexpected<std::string> converts to a TextResult of whatever value type, so this one
// helper serves the bool, void and string functions alike.
std::unexpected<std::string> mlx() {
    return std::unexpected(std::string(MLX_UNAVAILABLE));
}
std::unexpected<std::string> archived() {
    return std::unexpected(std::string(LOCAL_IMAGEGEN_ARCHIVED));
}
}  // namespace

TextResult<bool> codec_mlx_check_models() {
    return mlx();
}
TextResult<void> codec_mlx_unavailable() {
    return mlx();
}
// Succeeds with no voices instead of returning the MLX error, so a caller can show an empty list.
TextResult<std::vector<std::string>> codec_mlx_list_voices() {
    return std::vector<std::string>{};
}
TextResult<void> codec_mlx_delete_voice(std::string_view) {
    return mlx();
}
TextResult<std::string> codec_mlx_download_voice_demo(std::string_view, std::string_view) {
    return mlx();
}
TextResult<std::string> codec_mlx_generate(std::string_view, std::optional<std::string_view>,
                                           std::string_view, std::optional<std::uint64_t>,
                                           std::optional<std::string_view>) {
    return mlx();
}
TextResult<std::vector<std::string>> flux_list_loras() {
    return archived();
}
// The variant is not read: the answer is a successful false, not an error.
TextResult<bool> flux_check_models(std::string_view) {
    return false;
}
TextResult<std::vector<std::uint8_t>> flux_generate(std::string_view, std::uint32_t, std::uint32_t,
                                                    std::uint32_t, std::uint64_t,
                                                    std::optional<float>, const std::vector<Lora>&,
                                                    std::string_view) {
    return archived();
}
TextResult<std::vector<std::uint8_t>> flux_generate_img2img(std::string_view, std::uint32_t,
                                                            std::uint32_t, std::uint32_t,
                                                            std::uint64_t, std::optional<float>,
                                                            const std::vector<ReferenceImage>&,
                                                            const std::vector<Lora>&,
                                                            std::string_view) {
    return archived();
}
TextResult<void> local_imagegen_unavailable() {
    return archived();
}
// Deleting succeeds although nothing is removed, so repeated calls give the same answer.
TextResult<void> denoise_delete() {
    return {};
}
TextResult<imagegen::DenoiseStatus> denoise_status() {
    return imagegen::DenoiseStatus{status::Idle{}};
}

}  // namespace tolvane::app::unbuilt
