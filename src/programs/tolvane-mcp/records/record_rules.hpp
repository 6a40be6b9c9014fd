#pragma once
// The codec rules every tool record uses (shared with the bridge's records,
// mcp_wire/records/record_rules.hpp) and the schema notes they carry.

#include "infra/json/codec.hpp"
#include "mcp_wire/records/record_rules.hpp"
#include "programs/tolvane-mcp/json_schema.hpp"

namespace tolvane::mcp::records {

using wire::absent_ok;
using wire::defaulted;
using wire::TOOL_RECORD;

}  // namespace tolvane::mcp::records
