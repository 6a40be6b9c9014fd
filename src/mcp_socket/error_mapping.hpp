#pragma once
// How failures of the shared store operations become bridge errors: one
// mapper for AppError, one for the plain texts of command-style operations.
// Detailed database, serialisation and internal texts never reach the agent.
//
// Never fails; any thread.

#include <string>
#include <string_view>

#include "infra/app_error.hpp"
#include "mcp_socket/bridge_error.hpp"

namespace tolvane::mcp_socket {

// Trimmed of Unicode white space, the first character upper-cased (the full
// mapping), "." appended unless it ends in ".", "!" or "?"; empty stays empty.
std::string sentence_case(std::string_view text);

// ASCII-lowered text contains "queryreturnednorows", "no rows" or "query returned no rows".
bool is_no_rows_message(std::string_view text);
// ASCII-lowered text contains "database is locked", "table is locked" or "databasebusy".
bool is_busy_message(std::string_view text);

// A database error by its cause: no rows 404 not_found, busy 409 busy, any
// other the generic failure.
BridgeError bridge_error_from_app_error(const AppError& error);
BridgeError bridge_error_from_message(std::string_view text);
// What bridge_error_from_message answers for the error's display text, with
// the database and internal errors told by their kind: a database error by its
// cause as above; an internal one a missing row or a busy database by the
// message, else the generic failure; any other 500 studio_error with the
// display text sentence-cased.
BridgeError bridge_error_from_display(const AppError& error);

// After leading Unicode white space, the ASCII-lowered text begins with
// "project database": the failure is the database's as a whole, not a row's.
bool is_project_database_message(std::string_view text);
// NotFound, or a DatabaseError that found no rows or speaks of a row that is
// not there ("not found", "not in project", "does not belong"); never one
// about the project database.
bool is_not_found_error(const AppError& error);

// A failed store call on a named shot: the project database failing is the
// generic 500 (a missing database is never answered as a missing shot), a
// missing shot 404 not_found with {"shot_id": as the request gave it},
// anything else bridge_error_from_app_error.
BridgeError bridge_error_for_shot(const AppError& error, std::string_view shot_id);
// The same for a named asset: 404 not_found with {"asset_id"}.
BridgeError bridge_error_for_asset(const AppError& error, std::string_view asset_id);

}  // namespace tolvane::mcp_socket
