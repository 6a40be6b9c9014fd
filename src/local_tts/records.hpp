#pragma once
// The zarozav speech engine's status, the result of `zarozav_status` and the
// payload of "zarozav:status". Unlike the language model's, it has no
// "downloaded" variant.

#include <string_view>
#include <type_traits>
#include <variant>

#include "infra/json/options.hpp"
#include "status/variants.hpp"

namespace tolvane::local_tts {

// The event that carries each status change to the interface.
inline constexpr std::string_view TTS_STATUS_EVENT = "zarozav:status";

struct TtsStatus : std::variant<status::Idle, status::Checking, status::Downloading,
                                status::Loading, status::Ready, status::Error> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<TtsStatus>) {
    return json::internal_tag("status", json::Rename::Snake);
}

}  // namespace tolvane::local_tts
