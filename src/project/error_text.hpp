#pragma once
// The "{}" of the file commands' error texts for a step the operating system
// refused: its own message ("No such file or directory (os error 2)"). An
// AppError's is AppError::io_text.

#include <string>
#include <system_error>

#include "infra/app_error.hpp"

namespace tolvane::project::files {

inline std::string io_text(const std::error_code& error) {
    return IoError::from_error_code(error).message();
}

}  // namespace tolvane::project::files
