#pragma once
// A create that wrote its new row and then failed a later step: the error
// keeps its status and code, its message gains the note, and its data the new
// row's id under the key plus "created": true, so the agent carries on with
// that row instead of creating a duplicate.
//
// Never fails; any thread.

#include <string_view>

#include "mcp_socket/bridge_error.hpp"

namespace tolvane::mcp_socket {

// Data that is not an object is replaced by one.
BridgeError annotate_partial_create(BridgeError error, std::string_view key, std::string_view id,
                                    std::string_view note);

// True for an error made by annotate_partial_create: a row exists that did not before.
bool is_partial_create(const BridgeError& error);

}  // namespace tolvane::mcp_socket
