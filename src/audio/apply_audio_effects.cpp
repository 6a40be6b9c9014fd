/*
 * Runs the effects chain on a file and falls back to a plain copy of the input when it fails. The
 * caller sees an error only if the input is missing or the copy fails too.
 */
#include "audio/apply_audio_effects.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "infra/log.hpp"

namespace tolvane::audio {

KindedResult<void> apply_audio_effects(const EffectsContext& context, std::string_view input_path,
                                       std::string_view output_path, std::string_view fx_config) {
    namespace fs = std::filesystem;
    const fs::path input(input_path);
    const fs::path output(output_path);
    std::error_code error;
    // Checked first, so that a missing input is reported as such and not as a failed effects run
    // followed by a failed copy.
    if (const fs::file_status status = fs::status(input, error); error || !fs::exists(status)) {
        return std::unexpected(fmt::format("Input file not found: {}", input_path));
    }
    auto applied = apply_effects(context, input, output, fx_config);
    if (applied) return {};
    log::write(log::Level::Warn, "tts", "apply_audio_effects: effects failed, copying raw audio",
               {{"error", applied.error().display()}});
    // Overwriting is needed because the output may already exist.
    fs::copy_file(input, output, fs::copy_options::overwrite_existing, error);
    if (error) {
        return std::unexpected(Rejection::refused_by_os("failed to copy raw audio: ", error));
    }
    return {};
}

}  // namespace tolvane::audio
