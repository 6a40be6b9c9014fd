#pragma once
// The status of the optional denoise download, the result of
// `denoise_status`. (The generation requests and rows live with the
// storyboard, in storyboard/generation_records.hpp and
// storyboard/reference_image_records.hpp.)

#include <type_traits>
#include <variant>

#include "infra/json/options.hpp"
#include "status/variants.hpp"

namespace tolvane::imagegen {

// The status of the optional denoise download: {"status": "idle"},
// {"status": "downloading", "pct": 42}, ...
struct DenoiseStatus
    : std::variant<status::Idle, status::Downloading, status::Downloaded, status::Error> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<DenoiseStatus>) {
    return json::internal_tag("status", json::Rename::Snake);
}

}  // namespace tolvane::imagegen
