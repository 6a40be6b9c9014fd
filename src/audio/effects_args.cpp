/*
 * Puts together the argument vectors of both effect passes around one shared middle part: the
 * inputs, then the filter graph. The passes differ in the tail handed to the graph and in the
 * output options after it. ffmpeg applies options to the next file named, so the order in which
 * arguments are appended matters.
 */
#include "audio/effects_args.hpp"

#include <algorithm>
#include <iterator>

#include "audio/effects_filter.hpp"
#include "audio/ffmpeg_run.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

void add_inputs_and_graph(std::vector<std::string>& args, const EffectsConfig& config,
                          const fs::path& input, const std::optional<fs::path>& impulse_response,
                          std::string_view tail) {
    std::ranges::move(ffmpeg_input_args(input), std::back_inserter(args));
    // The input order is fixed: the graph names the speech [0:a] and the impulse response [1:a]. A
    // plain -af chain has a single input, so two inputs need -filter_complex.
    if (impulse_response) {
        std::ranges::move(ffmpeg_input_args(*impulse_response), std::back_inserter(args));
        args.emplace_back("-filter_complex");
        args.push_back(build_effects_filter(config, Reverb::Convolved, tail));
    } else {
        args.emplace_back("-af");
        args.push_back(build_effects_filter(config, Reverb::Dry, tail));
    }
}

}  // namespace

std::vector<std::string> build_measure_args(const EffectsConfig& config, const fs::path& input,
                                            const std::optional<fs::path>& impulse_response) {
    std::vector<std::string> args = {"-nostdin"};
    add_inputs_and_graph(args, config, input, impulse_response, MEASURE_TAIL);
    args.insert(args.end(), {"-f", "null", "-"});
    return args;
}

std::vector<std::string> build_apply_args(const EffectsConfig& config, const fs::path& input,
                                          const std::optional<fs::path>& impulse_response,
                                          std::optional<double> gain_db, const fs::path& output) {
    std::vector<std::string> args = {"-nostdin", "-y"};
    // The string from apply_tail is a temporary that lives until this call returns; the graph text
    // copies it.
    add_inputs_and_graph(args, config, input, impulse_response, apply_tail(gain_db));
    args.insert(args.end(),
                {"-ar", "44100", "-ac", "1", "-c:a", "pcm_s16le", ffmpeg_path_text(output)});
    return args;
}

}  // namespace tolvane::audio
