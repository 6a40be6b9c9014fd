#pragma once
// The codec speech engine's status, the payload of "codec:status": the
// zarozav engine's variants and one more, generating, between ready and
// error.

#include <string_view>
#include <type_traits>
#include <variant>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "status/variants.hpp"

namespace tolvane::local_tts_codec {

// The event that carries each status change to the interface.
inline constexpr std::string_view CODEC_STATUS_EVENT = "codec:status";

// A generation is running.
struct Generating {};
BOOST_DESCRIBE_STRUCT(Generating, (), ())

struct CodecTtsStatus : std::variant<status::Idle, status::Checking, status::Downloading,
                                     status::Loading, status::Ready, Generating, status::Error> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<CodecTtsStatus>) {
    return json::internal_tag("status", json::Rename::Snake);
}

}  // namespace tolvane::local_tts_codec
