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
    // The operating system's error number behind the failure
    // (sqlite3_system_errno), 0 when there was none.
    int system_errno = 0;

    int primary_code() const { return code & 0xff; }
    // Busy when the code says another connection holds the database
    // (SQLITE_BUSY, SQLITE_LOCKED, extended codes included), Full when the
    // disk had no room: SQLITE_FULL, or an I/O failure (SQLITE_IOERR, as
    // SQLite answers a failed sync, truncate or shared-memory growth) whose
    // system error is ENOSPC or EDQUOT; else Other.
    DatabaseCause cause() const;
};

}  // namespace tolvane
