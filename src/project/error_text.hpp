#pragma once
// The "{}" of the file commands' error texts: an I/O error's own message
// ("No such file or directory (os error 2)"), without the AppError prefix.

#include <string>
#include <system_error>

#include "infra/app_error.hpp"

namespace tolvane::project::files {

inline std::string io_text(const std::error_code& error) {
    return IoError::from_error_code(error).message();
}

inline std::string io_text(const AppError& error) {
    const IoError* io = error.io_error();
    return io ? io->message() : error.display();
}

}  // namespace tolvane::project::files
