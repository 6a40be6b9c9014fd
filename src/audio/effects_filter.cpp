/*
 * Builds the text of the ffmpeg graph: a head that prepares and boosts the speech, an optional
 * split into dry and reverberated parts, and a rest with tempo, trimming and the pass's tail. The
 * rest follows the reverb mix, so tempo and trimming act on the reverberation too. Head and rest
 * each hold at least one filter, so a comma can join them directly.
 */
#include "audio/effects_filter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tolvane::audio {
namespace {

// Cuts only at the start of the stream; tail_filters runs it again on the reversed signal to cut
// the end, then reverses back.
constexpr std::string_view SILENCE_REMOVE =
    "silenceremove=start_periods=1:start_threshold=-40dB:start_silence=0.002";
constexpr std::string_view FADES =
    "afade=t=in:st=0:d=0.030:curve=hsin,areverse,afade=t=in:st=0:d=0.080:curve=hsin,areverse";
constexpr double PRESENCE_OFF_AT = 0.1;

std::string joined(const std::vector<std::string>& filters) {
    return fmt::format("{}", fmt::join(filters, ","));
}

bool presence_switched_off(const EffectsConfig& config) {
    return config.presence_db && *config.presence_db <= PRESENCE_OFF_AT;
}

std::vector<std::string> head_filters(const EffectsConfig& config, Reverb reverb) {
    std::vector<std::string> head = {"aresample=44100",
                                     "aformat=sample_fmts=fltp:channel_layouts=mono"};
    // The highpass stays for a convolved graph even with the boost off; a dry graph without the
    // boost has just the two format filters.
    if (!presence_switched_off(config) || reverb == Reverb::Convolved) {
        head.emplace_back("highpass=f=80:poles=2");
    }
    if (!presence_switched_off(config)) {
        head.push_back(
            fmt::format("equalizer=f=4000:width_type=o:width=1:g={}",
                        format_filter_number(config.presence_db.value_or(DEFAULT_PRESENCE_DB))));
    }
    return head;
}

std::vector<std::string> tail_filters(const EffectsConfig& config, std::string_view tail) {
    std::vector<std::string> filters;
    // A speed of 1.005 counts as normal and adds no filter; 3 is clamped to 2.
    if (config.speed && std::abs(*config.speed - 1.0) > 0.01) {
        filters.push_back(
            fmt::format("atempo={}", format_filter_number(std::clamp(*config.speed, 0.5, 2.0))));
    }
    if (config.trim_silence.value_or(true)) {
        filters.emplace_back(SILENCE_REMOVE);
        filters.emplace_back("areverse");
        filters.emplace_back(SILENCE_REMOVE);
        filters.emplace_back("areverse");
    }
    filters.emplace_back(tail);
    return filters;
}

}  // namespace

std::string format_filter_number(double value) {
    constexpr double WHOLE_LIMIT = 9.0e18;  // what a 64-bit integer still holds
    // The limit keeps the cast within long long, since converting a larger double is undefined.
    if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < WHOLE_LIMIT) {
        return fmt::format("{}", static_cast<long long>(value));
    }
    // 0.12 becomes 0.1200, then 0.12; 2.99999 becomes 3.0000, then 3. Text without a point, such
    // as inf, returns before any stripping.
    std::string text = fmt::format("{:.4f}", value);
    if (text.find('.') == std::string::npos) return text;
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
    return text;
}

std::string apply_tail(std::optional<double> gain_db) {
    if (!gain_db) return std::string(FADES);
    return fmt::format("volume={}dB,{}", format_filter_number(*gain_db), FADES);
}

std::string build_effects_filter(const EffectsConfig& config, Reverb reverb,
                                 std::string_view tail) {
    const std::string head = joined(head_filters(config, reverb));
    const std::string rest = joined(tail_filters(config, tail));
    if (reverb == Reverb::Dry) return head + "," + rest;
    // The mix is a percentage: 12 gives wet 0.12 and dry 0.88. In the graph, normalize=0 stops
    // amix from scaling its inputs itself, so these two volumes alone set the balance.
    const double wet = config.reverb_mix.value_or(DEFAULT_REVERB_MIX) / 100.0;
    const double dry = 1.0 - wet;
    return fmt::format(
        "[0:a]{},asplit=2[dry][pre];[pre][1:a]afir=gtype=gn[rev];"
        "[dry]volume={}[d];[rev]volume={}[w];[d][w]amix=inputs=2:normalize=0,{}",
        head, format_filter_number(dry), format_filter_number(wet), rest);
}

}  // namespace tolvane::audio
