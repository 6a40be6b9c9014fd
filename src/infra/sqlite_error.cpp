#include "infra/sqlite_error.hpp"

#include <sqlite3.h>

namespace tolvane {

DatabaseCause SqliteError::cause() const {
    switch (primary_code()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DatabaseCause::Busy;
        case SQLITE_FULL:
            return DatabaseCause::Full;
        default:
            return DatabaseCause::Other;
    }
}

}  // namespace tolvane
