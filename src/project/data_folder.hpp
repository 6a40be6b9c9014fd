#pragma once
// The data folder the projects live in, as a refusal says it cannot be used:
// where it is and why, so that the page can tell the user what to mend.
//
// Never fails; any thread.

#include "infra/app_error.hpp"
#include "infra/rejection.hpp"

namespace tolvane::project {

// The failure of paths::ensure_base_dirs as the project commands answer it: its
// display text and kind, with the record
// {"cause":"data_folder_unusable","path":…,"reason":…}, the data folder made
// absolute and the system's words for the error.
Rejection unusable_data_folder(const AppError& cause);

}  // namespace tolvane::project
