#pragma once
// What the zip export and the PDF listing answer when they fail: the kind's
// user sentence, which the interface knows, then the cause's own sentence
// where the failure names one the writer can act on: a full disk, a refused
// permission, a missing file or folder, a file where a folder is needed, a
// project that is gone (the only NotFound these commands give). Other causes
// keep the sentence alone. The answer has no kind; one a full disk caused
// (AppError::full_disk) carries Rejection::FULL_DISK_RECORD beside it. The
// display text goes to the log, as on the sentence road (app_error_to_ipc).
//
// Errors: none. Threads: any.

#include <string>
#include <utility>

#include "infra/app_error.hpp"
#include "infra/result.hpp"

namespace tolvane::export_ {

Rejection failure_answer(const AppError& error);

// A body's result as its command answers it, its failure as failure_answer says.
template <class T>
KindedResult<T> answered(Result<T> result) {
    if (!result) return std::unexpected(failure_answer(result.error()));
    return std::move(*result);
}

}  // namespace tolvane::export_
