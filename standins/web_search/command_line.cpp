#include "web_search/command_line.hpp"

#include <string>

#include "shared/option_number.hpp"

namespace tolvane::standins::web_search {

TextResult<ProgramOptions> parse_command_line(std::span<const std::string_view> arguments) {
    ProgramOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        if (option != "--port" && option != "--api-key" && option != "--fault") {
            return std::unexpected("unknown option \"" + std::string(option) + "\"");
        }
        // Whatever follows is taken as the value, even another option's name: "--api-key --port"
        // sets the key to "--port".
        if (++i == arguments.size()) return std::unexpected(std::string(option) + " needs a value");
        std::string_view value = arguments[i];
        if (option == "--port") {
            // The bounds given match an unsigned short, so the cast loses nothing.
            options.standin.port =
                static_cast<unsigned short>(TRY(whole_number_option(option, value, 0, 65535)));
        } else if (option == "--api-key") {
            options.standin.route.api_key = std::string(value);
        } else {
            options.fault = search_fault_named(value);
            if (!options.fault)
                return std::unexpected("unknown fault \"" + std::string(value) + "\"");
        }
    }
    return options;
}

}  // namespace tolvane::standins::web_search
