#pragma once
// A failed SQLite call: the (extended) result code and the connection's message
// at the moment of failure. Converts to AppError::database with the message.

#include <string>

namespace tolvane {

struct SqliteError {
    int code = 0;  // extended result code
    std::string message;

    int primary_code() const { return code & 0xff; }
};

}  // namespace tolvane
