#pragma once
// What an escaped exception says of itself, for the log: its what() text, or
// "unknown exception" for anything not derived from std::exception.

#include <exception>
#include <string>

namespace tolvane {

std::string exception_text(std::exception_ptr error) noexcept;

}  // namespace tolvane
