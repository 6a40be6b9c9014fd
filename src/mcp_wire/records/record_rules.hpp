#pragma once
// Shorthands for the codec rules the tool bridge's records use on both sides
// of the socket: optional members are left out when absent (records declare
// TOOL_RECORD), defaulted members take their initializer when missing, so a
// sidecar reading an older application's answer still decodes it.

#include <string_view>

#include "infra/json/options.hpp"

namespace tolvane::wire {

constexpr json::FieldRule absent_ok(std::string_view member) {
    return json::field(member, json::Flag::Optional);
}
constexpr json::FieldRule defaulted(std::string_view member) {
    return json::field(member, json::Flag::Default);
}
// Left out while empty like an absent_ok member, yet a body given as an array
// must still hold its place: the bridge reads its request bodies that strictly.
constexpr json::FieldRule skipped_when_absent(std::string_view member) {
    return json::field(member, json::Flag::SkipIfAbsent);
}

// Optional members are left out when written, never sent or shown as null.
inline constexpr json::RecordOptions TOOL_RECORD{.skip_absent = true};

}  // namespace tolvane::wire
