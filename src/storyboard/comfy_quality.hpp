#pragma once
// The quality tier of a ComfyUI render, which generation turns into a step
// count and a turbo strength. Read from "draft" or "final" (or a one-key
// object mapping either to null); anything else is an unknown variant.

#include <type_traits>

#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"

namespace tolvane::storyboard {

enum class ComfyQuality { Draft, Final };
BOOST_DESCRIBE_ENUM(ComfyQuality, Draft, Final)
constexpr auto json_enum(std::type_identity<ComfyQuality>) {
    return json::enumeration(json::Rename::Lower);
}

}  // namespace tolvane::storyboard
