#pragma once
// The ffmpeg argument lists of the two effect passes. With an impulse
// response, it is the second input and the graph goes to -filter_complex;
// without one the graph is a plain -af chain.
//
// Errors: none; pure text work. Threads: any.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/effects_config.hpp"

namespace tolvane::audio {

// The peak measurement: no file is written (null output).
std::vector<std::string> build_measure_args(
    const EffectsConfig& config, const std::filesystem::path& input,
    const std::optional<std::filesystem::path>& impulse_response);

// The processed file, 44.1 kHz mono 16-bit PCM, overwriting `output`.
std::vector<std::string> build_apply_args(
    const EffectsConfig& config, const std::filesystem::path& input,
    const std::optional<std::filesystem::path>& impulse_response, std::optional<double> gain_db,
    const std::filesystem::path& output);

}  // namespace tolvane::audio
