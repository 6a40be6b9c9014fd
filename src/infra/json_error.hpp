#pragma once
// A failure of the JSON reader or writer: the message and, where the failure
// came from reading text, the 1-based line and column where it was noticed.

#include <cstddef>
#include <string>

namespace tolvane {

struct JsonError {
    std::string message;
    // 0 when no position is known (decoding from an already parsed value, or writing).
    std::size_t line = 0;
    std::size_t column = 0;

    bool has_position() const { return line != 0; }
    // The message, then " at line L column C" when a position is known.
    std::string display() const;
    std::string debug() const;
};

}  // namespace tolvane
