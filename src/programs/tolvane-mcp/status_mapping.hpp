#pragma once
// Turns a bridge answer whose status is not a success into a UdsError, from
// the status and the bridge's error body.

#include <cstdint>
#include <string_view>

#include "programs/tolvane-mcp/uds_error.hpp"

namespace tolvane::mcp {

// 401 is Unauthorized without reading the body. Otherwise the body is read as
// {error?, error_code?, message?, data?} (anything else reads as all absent);
// an error_code makes an App error whatever the status; without one, 404, 413
// and 503 have their own answers and every other status is Other with the
// body's message, else its error, else "HTTP {status}". Never fails.
UdsError map_status(std::uint16_t status, std::string_view body);

}  // namespace tolvane::mcp
