/*
 * Puts one fixed prefix before the error's message, for run_blocking's failures.
 */
#include "embedding/blocking_task.hpp"

namespace tolvane::embedding {

std::string blocking_task_failure(const AppError& error) {
    return "blocking task panicked: " + error.message();
}

}  // namespace tolvane::embedding
