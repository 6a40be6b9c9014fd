#pragma once
// The frame shape of the prompt kit's vocabulary: the style bible's default
// and a shot's override, written as its lower-case wire string ("cinema").

#include <string_view>
#include <type_traits>

#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"

namespace tolvane::promptkit {

// Declaration order is the order of every list that shows or indexes the values.
enum class Aspect : unsigned char {
    Cinema,     // 2.40:1
    Screen,     // 16:9
    Landscape,  // 3:2
    Poster,     // 2:3
    Plate,      // 4:5
    Square,     // 1:1
};
BOOST_DESCRIBE_ENUM(Aspect, Cinema, Screen, Landscape, Poster, Plate, Square)

constexpr auto json_enum(std::type_identity<Aspect>) {
    return json::enumeration(json::Rename::Snake);
}

constexpr std::string_view ipc_documentation(std::type_identity<Aspect>) {
    return " Frame shape. Chosen per scene from the medium, never inherited as a house default —\n"
           " every genre tested rejected a blanket cinematic 2.40:1.";
}

}  // namespace tolvane::promptkit
