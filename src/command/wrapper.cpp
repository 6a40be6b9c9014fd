#include "command/wrapper.hpp"

#include "infra/exception_text.hpp"
#include "infra/log.hpp"

namespace tolvane::command::detail {

Rejection rejection_of(AppError error, ErrorRoad road) {
    Rejection rejection = display_rejection(error);
    if (road == ErrorRoad::UserSentence) rejection.message = app_error_to_ipc(std::move(error));
    return rejection;
}

void reject_escaped(Responder& responder, std::string_view command, std::exception_ptr error) {
    // The exception's own text may quote user data, so it goes to the log
    // only, never into the reply.
    log::error("app::dispatch", "command {} failed unexpectedly: {}", command,
               exception_text(error));
    responder.reject("command `" + std::string(command) + "` failed unexpectedly");
}

}  // namespace tolvane::command::detail
