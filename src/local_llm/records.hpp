#pragma once
// The local language model's records that cross the interface: its status
// (the result of `logit_status` and the payload of "logit:status") and its
// device information, with snake_case keys.

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "status/variants.hpp"

namespace tolvane::local_llm {

// The event that carries each status change to the interface.
inline constexpr std::string_view LLM_STATUS_EVENT = "logit:status";

// {"status": "ready"}, {"status": "downloading", "pct": 42}, ...
struct LlmStatus
    : std::variant<status::Idle, status::Downloaded, status::Checking, status::Downloading,
                   status::Loading, status::Ready, status::Error> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<LlmStatus>) {
    return json::internal_tag("status", json::Rename::Snake);
}

struct LlmInfo {
    // "CUDA" when a model is loaded, "none" otherwise.
    std::string device;
    // "not loaded" when no model is loaded.
    std::string model_name;
};
BOOST_DESCRIBE_STRUCT(LlmInfo, (), (device, model_name))

}  // namespace tolvane::local_llm
