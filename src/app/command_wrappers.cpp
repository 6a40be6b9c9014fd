#include "app/command_wrappers.hpp"

#include <array>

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
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    log::error("app::dispatch", "command {} failed unexpectedly: {}", command, what);
    responder.reject("command `" + std::string(command) + "` failed unexpectedly");
}

}  // namespace detail
}  // namespace tolvane::app
