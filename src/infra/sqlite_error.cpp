/*
 * Sorts a failed call by its primary code, looking at the system error only for I/O failures.
 */
#include "infra/sqlite_error.hpp"

#include <sqlite3.h>

#include <cerrno>

namespace tolvane {

DatabaseCause SqliteError::cause() const {
    // Extended codes fold to their low byte: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
    switch (primary_code()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DatabaseCause::Busy;
        case SQLITE_FULL:
            return DatabaseCause::Full;
        case SQLITE_IOERR:
            return system_errno == ENOSPC || system_errno == EDQUOT ? DatabaseCause::Full
                                                                    : DatabaseCause::Other;
        default:
            return DatabaseCause::Other;
    }
}

}  // namespace tolvane
