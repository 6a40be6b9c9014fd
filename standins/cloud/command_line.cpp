/*
 * Reads the arguments as pairs of option and value into a CloudStandinOptions, whose defaults
 * stand for whatever is not given. The first problem ends the parse with its text. An option given
 * twice keeps its last value.
 */
#include "cloud/command_line.hpp"

#include <string>

#include "shared/option_number.hpp"

namespace tolvane::standins::cloud {

TextResult<CloudStandinOptions> parse_command_line(std::span<const std::string_view> arguments) {
    CloudStandinOptions options;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        std::string_view option = arguments[i];
        // The name is checked before the value, so a misspelt last argument is reported as unknown
        // rather than as lacking a value.
        if (option != "--port" && option != "--data" && option != "--files" &&
            option != "--access-token-seconds") {
            return std::unexpected("unknown option \"" + std::string(option) + "\"");
        }
        if (i + 1 == arguments.size()) {
            return std::unexpected(std::string(option) + " needs a value");
        }
        std::string_view value = arguments[i + 1];
        if (option == "--port") {
            // The range check comes first, so the cast to unsigned short cannot cut the number.
            options.port =
                static_cast<unsigned short>(TRY(whole_number_option(option, value, 0, 65535)));
        } else if (option == "--data") {
            options.data_file = std::filesystem::path(value);
        } else if (option == "--files") {
            options.files_dir = std::filesystem::path(value);
        } else {
            options.lifetimes.access =
                std::chrono::seconds(TRY(whole_number_option(option, value, 1, 31'536'000)));
        }
    }
    return options;
}

}  // namespace tolvane::standins::cloud
