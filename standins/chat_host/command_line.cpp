/*
 * Walks the arguments once, left to right, writing each recognised option into the result and
 * returning the refusal text at the first bad one. Option names are checked before a value is
 * taken, so an unknown last argument is reported as unknown rather than as lacking a value. A
 * repeated option overwrites the earlier one.
 */
#include "chat_host/command_line.hpp"

#include <string>

#include "shared/option_number.hpp"

namespace tolvane::standins::chat_host {

TextResult<ProgramOptions> parse_command_line(std::span<const std::string_view> arguments) {
    ProgramOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        if (option == "--with-comfyui") {
            options.with_comfyui = true;
            continue;
        }
        if (option != "--port" && option != "--prefix" && option != "--mode" &&
            option != "--api-key") {
            return std::unexpected("unknown option \"" + std::string(option) + "\"");
        }
        // Steps onto the value, so whatever follows is consumed even if it looks like an option:
        // "--mode --port" fails as an unknown mode.
        if (++i == arguments.size()) return std::unexpected(std::string(option) + " needs a value");
        std::string_view value = arguments[i];
        if (option == "--port") {
            options.chat.port =
                static_cast<unsigned short>(TRY(whole_number_option(option, value, 0, 65535)));
        } else if (option == "--mode") {
            auto mode = mode_named(value);
            if (!mode) return std::unexpected("unknown mode \"" + std::string(value) + "\"");
            options.chat.mode = *mode;
        } else if (option == "--api-key") {
            options.chat.api_key = std::string(value);
        } else {
            // Route paths begin with "/" and are appended to the prefix as it stands, so "/ollama"
            // passes while "ollama", "/" and "/ollama/" are refused.
            if (!value.starts_with('/') || value.size() < 2 || value.ends_with('/')) {
                return std::unexpected("--prefix needs a path such as /ollama, not \"" +
                                       std::string(value) + "\"");
            }
            options.chat.path_prefix = std::string(value);
        }
    }
    return options;
}

}  // namespace tolvane::standins::chat_host
