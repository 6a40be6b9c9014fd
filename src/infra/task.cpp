/*
 * Catches what escapes posted work, logs it and turns it into an AppError, so that plain work and
 * tasks report alike.
 */
#include "infra/task.hpp"

#include <string>

#include "infra/exception_text.hpp"
#include "infra/log.hpp"

namespace tolvane {

void run_reporting_exceptions(const std::function<void()>& work) noexcept {
    try {
        work();
    } catch (...) {
        // The returned error is dropped here: no task holds this work's result.
        detail::report_task_exception(std::current_exception());
    }
}

namespace detail {

AppError report_task_exception(std::exception_ptr error) noexcept {
    std::string text = "task failed with an exception: " + exception_text(error);
    log::write(log::Level::Error, "runtime", text);
    return AppError::internal(std::move(text));
}

AppError task_cancelled() {
    return AppError::internal("task cancelled");
}

}  // namespace detail
}  // namespace tolvane
