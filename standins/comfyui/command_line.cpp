/*
 * Walks the arguments once, writing each option into a ComfyStandinOptions that starts from its
 * defaults. Flags act at once; the other options take the next argument as their value. The first
 * problem ends the walk with its text, and when an option is repeated the later value wins.
 */
#include "comfyui/command_line.hpp"

#include <string>

#include "shared/option_number.hpp"

namespace tolvane::standins::comfyui {

namespace {

constexpr std::string_view VIDEO_MODEL_FILE = "minimax_h3_i2v_fp8.safetensors";

}  // namespace

TextResult<ComfyStandinOptions> parse_command_line(std::span<const std::string_view> arguments) {
    ComfyStandinOptions options;
    options.default_script.step_delay = std::chrono::milliseconds(40);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        if (option == "--large-outputs") {
            options.default_script.output = OutputSize::Large;
            continue;
        }
        if (option == "--video-models") {
            options.model_folders["diffusion_models"].emplace_back(VIDEO_MODEL_FILE);
            continue;
        }
        // Checked before a value is fetched, so an unknown last argument is reported as unknown,
        // not as lacking a value.
        if (option != "--port" && option != "--prefix" && option != "--step-ms") {
            return std::unexpected("unknown option \"" + std::string(option) + "\"");
        }
        // Steps onto the value, so the loop's own ++i then moves past it.
        if (++i == arguments.size()) return std::unexpected(std::string(option) + " needs a value");
        std::string_view value = arguments[i];
        if (option == "--port") {
            options.port =
                static_cast<unsigned short>(TRY(whole_number_option(option, value, 0, 65535)));
        } else if (option == "--step-ms") {
            options.default_script.step_delay =
                std::chrono::milliseconds(TRY(whole_number_option(option, value, 0, 60'000)));
        } else {
            // Routes are joined as prefix + "/view", so "/comfy/" would give "/comfy//view". A
            // lone "/" is refused too; leaving the option out serves at the root.
            if (!value.starts_with('/') || value.size() < 2 || value.ends_with('/')) {
                return std::unexpected("--prefix needs a path such as /comfy, not \"" +
                                       std::string(value) + "\"");
            }
            options.path_prefix = std::string(value);
        }
    }
    return options;
}

}  // namespace tolvane::standins::comfyui
