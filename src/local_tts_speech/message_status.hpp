#pragma once
// The payload of "zarozav-message:status", the progress of a spoken message:
// {"phase": "generating", "chunk": k, "total": N} before chunk k's synthesis
// (k = 0 once, when the message has been cut), {"phase": "playing"} before
// each chunk plays, then {"phase": "cancelled"} or {"phase": "done"}.

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <variant>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::local_tts::speech {

inline constexpr std::string_view MESSAGE_STATUS_EVENT = "zarozav-message:status";

struct Generating {
    std::size_t chunk = 0;
    std::size_t total = 0;
};
BOOST_DESCRIBE_STRUCT(Generating, (), (chunk, total))

struct Playing {};
BOOST_DESCRIBE_STRUCT(Playing, (), ())

struct Cancelled {};
BOOST_DESCRIBE_STRUCT(Cancelled, (), ())

struct Done {};
BOOST_DESCRIBE_STRUCT(Done, (), ())

struct MessageStatus : std::variant<Generating, Playing, Cancelled, Done> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<MessageStatus>) {
    return json::internal_tag("phase", json::Rename::Snake);
}

}  // namespace tolvane::local_tts::speech
