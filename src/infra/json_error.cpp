/*
 * Formats an error as text: display adds the position only when the line is nonzero, while debug
 * prints both numbers regardless.
 */
#include "infra/json_error.hpp"

#include "infra/io_error.hpp"

namespace tolvane {

std::string JsonError::display() const {
    if (!has_position()) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string JsonError::debug() const {
    return "Error(" + debug_quote(message) + ", line: " + std::to_string(line) +
           ", column: " + std::to_string(column) + ")";
}

}  // namespace tolvane
