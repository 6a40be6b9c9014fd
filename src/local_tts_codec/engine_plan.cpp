/*
 * Builds engine plans and renders them as log text. The plan's text is assembled from the
 * configuration's text, with optional_text choosing between "Some(...)" and "None" for each
 * session entry.
 */
#include "local_tts_codec/engine_plan.hpp"

#include <fmt/format.h>

namespace tolvane::local_tts_codec {
namespace {

std::string optional_text(const std::optional<CudaEpConfig>& config) {
    return config ? "Some(" + debug_text(*config) + ")" : "None";
}

}  // namespace

EnginePlan EnginePlan::all_on(const CudaEpConfig& config) {
    // The values are matched to EnginePlan's fields by position, so this list has to follow their
    // declaration order, with the profile prefix last.
    return {config, config, config, config, std::nullopt};
}

bool EnginePlan::any_cuda() const {
    return speech_encoder || embed_tokens || language_model || cond_decoder;
}

std::string debug_text(const CudaEpConfig& config) {
    // Doubled braces are fmt's escape for a literal brace; each single {} pair takes the next
    // argument in order.
    return fmt::format(
        "CudaEpConfig {{ device_id: {}, mem_limit_bytes: {}, tf32: {}, conv1d_pad_to_nc1d: {}, "
        "conv_algo_heuristic: {} }}",
        config.device_id, config.mem_limit_bytes, config.tf32, config.conv1d_pad_to_nc1d,
        config.conv_algo_heuristic);
}

std::string debug_text(const EnginePlan& plan) {
    return fmt::format(
        "EnginePlan {{ speech_encoder: {}, embed_tokens: {}, language_model: {}, "
        "cond_decoder: {}, profile_prefix: {} }}",
        optional_text(plan.speech_encoder), optional_text(plan.embed_tokens),
        optional_text(plan.language_model), optional_text(plan.cond_decoder),
        plan.profile_prefix ? fmt::format("Some(\"{}\")", *plan.profile_prefix) : "None");
}

}  // namespace tolvane::local_tts_codec
