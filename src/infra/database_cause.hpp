#pragma once
// DatabaseCause: what a database failure was, where a caller answers it apart.
// Told by SQLite's result code, or by the store that found what was missing;
// never by the message.

namespace tolvane {

enum class DatabaseCause {
    Other,
    // A read or change that had to find a row found none.
    NoRows,
    // Another connection holds the database.
    Busy,
    // A row the caller named is not there, or is another project's or asset's.
    NotInProject,
    // The project's database itself is missing (a NotFound error).
    NoDatabase,
    // The disk the database lies on has no room for the change.
    Full,
};

}  // namespace tolvane
