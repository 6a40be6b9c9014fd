#pragma once
// The per-project SQLite database (.studio/project.db): the one way to open
// it, and the schema pass that creates and migrates its tables: the project's
// own (schema.hpp) and those of the store that opens the connection.
// No connection is kept between operations; every store operation opens its
// own and drops it when done. Safe from any thread; a connection belongs to
// the thread that opened it.

#include <span>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "project/schema.hpp"

namespace tolvane::project {

// Opens the project's database after bringing its schema up to date, with WAL
// journal, a 5000 ms busy timeout and foreign keys on. The caller owns the
// connection.
// Errors: NotFound "Project database not found for '{id}'" when the database
// file cannot be examined or the id names no project (project.json missing);
// nothing is created.
// Any error of the schema pass unchanged; DatabaseError when the connection
// cannot be opened or a pragma fails.
Result<sqlite::Connection> open_project_db(std::string_view project_id);
// As above, with the tables of `store_script` brought up to date after the
// project's own: a store that keeps tables of its own in the database opens
// every connection to them through this, so that they exist before its first
// statement. The script must live as long as the process.
Result<sqlite::Connection> open_project_db(std::string_view project_id,
                                           std::span<const SchemaStep> store_script);

// Creates the .studio folder and the database file when missing and brings
// the project's own tables up to date. Only project creation makes a new database.
// Errors: NotFound "Project '{id}' not found" when the project folder does not
// exist (nothing is created); IoError when .studio cannot be created;
// DatabaseError when the file cannot be opened, a create statement fails, or
// a column cannot be added for any reason but its existing already. A failed
// data migration is ignored.
Result<void> init_project_db(std::string_view project_id);
// The same for a project being created, whose record is written once its
// database is whole: the project folder must exist, its project.json need
// not. Answers the connection, on which the create goes on. The errors of
// init_project_db (IoError also when the project folder is missing).
Result<sqlite::Connection> create_project_db(std::string_view project_id);

// Creates writing_sessions and its date index on a connection the caller has.
// Errors: DatabaseError with SQLite's message.
Result<void> ensure_writing_sessions_table(sqlite::Connection& db);

}  // namespace tolvane::project
