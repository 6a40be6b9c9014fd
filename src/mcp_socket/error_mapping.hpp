#pragma once
// How failures of the shared store operations become bridge errors: one
// mapper for AppError, one for the rejections of command-style operations,
// each deciding by the kind and cause, never by the text.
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

// A database error by its cause: no rows 404 not_found, busy 409 busy, any
// other the generic failure.
BridgeError bridge_error_from_app_error(const AppError& error);
// How a command-style operation's failure answers, by its kind and cause: a
// document read that found no UTF-8 text 422 not_utf8 naming the encoding its
// record names (also in {"encoding"}), a missing row or a busy database as above (also SQLite's own
// words without a kind), any other database or internal error the generic failure, any other (a
// text of its own included) 500 studio_error with the text sentence-cased; a blank text is the
// generic failure.
BridgeError bridge_error_from_rejection(const Rejection& rejection);
// bridge_error_from_rejection of the error's display text and kind.
BridgeError bridge_error_from_display(const AppError& error);

// NotFound, or a database error that found no rows or a row the project does
// not hold; never the project's database missing as a whole.
bool is_not_found_error(const AppError& error);

// A failed store call on a named shot: the project database failing is the
// generic 500 (a missing database is never answered as a missing shot), a
// missing shot 404 not_found with {"shot_id": as the request gave it},
// anything else bridge_error_from_app_error.
BridgeError bridge_error_for_shot(const AppError& error, std::string_view shot_id);
// The same for a named asset: 404 not_found with {"asset_id"}.
BridgeError bridge_error_for_asset(const AppError& error, std::string_view asset_id);

}  // namespace tolvane::mcp_socket
