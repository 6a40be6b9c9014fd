/*
 * Compares versions as text: a request for 2025-06-18 is echoed, one for 2026-01-01 yields
 * 2025-11-25.
 */
#include "programs/tolvane-mcp/protocol_version.hpp"

namespace tolvane::mcp {

std::string negotiate_protocol_version(std::string_view requested) {
    return std::string(requested < PROTOCOL_VERSION ? requested : PROTOCOL_VERSION);
}

}  // namespace tolvane::mcp
