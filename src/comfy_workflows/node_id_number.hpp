#pragma once
// Graph node ids are text; many of them are decimal numbers, which is what
// new ids continue from and what editor ids are made of.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvane::imagegen::comfy {

// The id's value when it is an optional "+" then one or more ASCII digits
// that fit in 64 bits ("007" is 7, "+12" is 12); none for "-3", "", "abc"
// or an overflow. Pure.
std::optional<std::uint64_t> node_id_number(std::string_view id);

}  // namespace tolvane::imagegen::comfy
