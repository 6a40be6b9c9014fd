#pragma once
// The one text form of a list-valued "comfy" log field: "[subject, item:1]".

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <span>
#include <string>

namespace tolvane::imagegen::comfy {

inline std::string log_list(std::span<const std::string> items) {
    return fmt::format("[{}]", fmt::join(items, ", "));
}

}  // namespace tolvane::imagegen::comfy
