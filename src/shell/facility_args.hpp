#pragma once
// Decoding a facility command's arguments (one JSON object, camelCase keys)
// into its record. The failure text names the command and the codec's
// reason: "invalid arguments of open: missing field `title`".
// Threads: any. Only the facilities' own sources include this header.

#include <string_view>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "infra/result.hpp"

namespace tolvane::shell {

template <class Args>
TextResult<Args> decode_facility_args(std::string_view command, const nlohmann::json& args) {
    auto decoded = json::from_value<Args>(args.is_null() ? nlohmann::json::object() : args);
    if (!decoded) {
        return std::unexpected(
            fmt::format("invalid arguments of {}: {}", command, decoded.error().message));
    }
    return std::move(*decoded);
}

}  // namespace tolvane::shell
