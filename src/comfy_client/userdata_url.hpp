#pragma once
// Addresses in the instance's user-data area: "/userdata" under the base
// address, and a file in it with its whole path as ONE segment ("/" inside it
// sent as %2F), which is how the instance names its files. The caller adds
// any query.
//
// Errors: "'{base}' is not a valid ComfyUI address: {reason}" when the base
// does not parse; "'{base}' is not a valid ComfyUI address." when it cannot
// carry a path ("mailto:x"). Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

TextResult<std::string> userdata_url(std::string_view base_url,
                                     std::optional<std::string_view> path = std::nullopt);

}  // namespace tolvane::imagegen::comfy
