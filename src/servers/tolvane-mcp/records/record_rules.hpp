#pragma once
// Shorthands for the codec rules every tool record uses: optional members are
// left out when absent (records declare skip_absent), defaulted members take
// their initializer when missing.

#include <string_view>

#include "infra/json/codec.hpp"
#include "servers/tolvane-mcp/json_schema.hpp"

namespace tolvane::mcp::records {

constexpr json::FieldRule absent_ok(std::string_view member) {
    return json::field(member, json::Flag::Optional);
}
constexpr json::FieldRule defaulted(std::string_view member) {
    return json::field(member, json::Flag::Default);
}

// Optional members are left out when written, never sent or shown as null.
inline constexpr json::RecordOptions TOOL_RECORD{.skip_absent = true};

}  // namespace tolvane::mcp::records
