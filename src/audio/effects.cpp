/*
 * Runs the measure pass, turns its result into a gain and runs the apply pass with it. Both passes
 * get the same parsed settings and the same impulse response, so the gain is computed for the
 * signal it is later applied to. The impulse response is therefore looked up once, before either
 * run.
 */
#include "audio/effects.hpp"

#include "audio/effects_args.hpp"
#include "audio/effects_config.hpp"
#include "audio/loudness.hpp"
#include "infra/log.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> choose_impulse_response(const EffectsContext& context,
                                                const EffectsConfig& config) {
    // An absent preset or mix doesn't stop here: "{}" goes on to mediumRoom, while a given mix of
    // 0 or less drops the reverb without a warning.
    if (config.reverb_preset == "none" || (config.reverb_mix && *config.reverb_mix <= 0.0)) {
        return std::nullopt;
    }
    const std::string preset = config.reverb_preset.value_or(std::string(DEFAULT_REVERB_PRESET));
    auto found = resolve_impulse_response(context.impulse_responses, preset);
    if (!found) {
        log::warn(FFMPEG_LOG_TARGET,
                  "reverb IR for preset '{}' not found; applying effects without reverb", preset);
    }
    return found;
}

}  // namespace

Result<void> apply_effects(const EffectsContext& context, const fs::path& input,
                           const fs::path& output, std::string_view fx_json) {
    const EffectsConfig config = parse_effects_config(fx_json);
    const std::optional<fs::path> impulse_response = choose_impulse_response(context, config);

    // Stays empty with normalize off; the tail of the apply pass then has no volume filter, just
    // the fades.
    std::optional<double> gain_db;
    if (config.normalize.value_or(true)) {
        const FfmpegOutput measured =
            TRY(run_ffmpeg(context.ffmpeg, build_measure_args(config, input, impulse_response)));
        if (!measured.success) {
            return std::unexpected(failed_run("effects measure pass failed", measured));
        }
        gain_db = normalization_gain(parse_max_volume(measured.stderr_text));
    }

    const FfmpegOutput applied = TRY(run_ffmpeg(
        context.ffmpeg, build_apply_args(config, input, impulse_response, gain_db, output)));
    if (!applied.success) {
        return std::unexpected(failed_run("effects apply pass failed", applied));
    }
    return {};
}

}  // namespace tolvane::audio
