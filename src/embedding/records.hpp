#pragma once
// The embedding engine's status, the result of `probe_status` and the payload
// of "probe:status": {"status": "ready"}, {"status": "downloading", "pct": 42}.

#include <string_view>
#include <type_traits>
#include <variant>

#include "infra/json/options.hpp"
#include "status/variants.hpp"

namespace tolvane::embedding {

// The event that carries each status change to the interface.
inline constexpr std::string_view EMBEDDING_STATUS_EVENT = "probe:status";

struct EmbeddingStatus
    : std::variant<status::Idle, status::Downloaded, status::Checking, status::Downloading,
                   status::Loading, status::Ready, status::Error> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<EmbeddingStatus>) {
    return json::internal_tag("status", json::Rename::Snake);
}

}  // namespace tolvane::embedding
