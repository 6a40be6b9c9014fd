#pragma once
// A failed SQLite call: the (extended) result code and the connection's message
// at the moment of failure. Converts to AppError::database with the message
// and the cause.

#include <string>

#include "infra/database_cause.hpp"

namespace tolvane {

struct SqliteError {
    int code = 0;  // extended result code
    std::string message;

    int primary_code() const { return code & 0xff; }
    // Busy when the code says another connection holds the database
    // (SQLITE_BUSY, SQLITE_LOCKED, extended codes included), Full when the
    // disk had no room (SQLITE_FULL), else Other.
    DatabaseCause cause() const;
};

}  // namespace tolvane
