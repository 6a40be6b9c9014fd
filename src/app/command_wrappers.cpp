#include "app/command_wrappers.hpp"

#include <array>

#include "infra/exception_text.hpp"

namespace tolvane::app {

bool is_injected_parameter(std::string_view name) {
    static constexpr std::array<std::string_view, 6> INJECTED = {"app",       "state",   "_state",
                                                                 "tts_state", "manager", "dirty"};
    for (std::string_view injected : INJECTED) {
        if (name == injected) return true;
    }
    return false;
}

namespace detail {

void reject_escaped(Responder& responder, std::string_view command, std::exception_ptr error) {
    // The exception's own text may quote user data, so it goes to the log
    // only, never into the reply.
    log::error("app::dispatch", "command {} failed unexpectedly: {}", command,
               exception_text(error));
    responder.reject("command `" + std::string(command) + "` failed unexpectedly");
}

}  // namespace detail
}  // namespace tolvane::app
