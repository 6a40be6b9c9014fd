#pragma once
// The codec options shared by the storyboard's records: camelCase keys and a
// list of the members that may be absent.
// - A request reads a missing listed member as its empty value (unset, false,
//   "" or []); every other member is required.
// - A response leaves a listed member out of its JSON while it holds no value
//   (never null); every other key is always written.

#include "infra/json/options.hpp"

namespace tolvane::storyboard {

template <class... Names>
constexpr auto request_record(Names... optional_members) {
    return json::record({.casing = json::Casing::Camel},
                        json::field(optional_members, json::Flag::Optional)...);
}

template <class... Names>
constexpr auto response_record(Names... optional_members) {
    return json::record({.casing = json::Casing::Camel, .skip_absent = true},
                        json::field(optional_members, json::Flag::Optional)...);
}

}  // namespace tolvane::storyboard
