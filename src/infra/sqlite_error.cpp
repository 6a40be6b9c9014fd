#include "infra/sqlite_error.hpp"

#include <sqlite3.h>

namespace tolvane {

DatabaseCause SqliteError::cause() const {
    const int primary = primary_code();
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DatabaseCause::Busy
                                                              : DatabaseCause::Other;
}

}  // namespace tolvane
