#pragma once
// The closed vocabulary a shot is composed from, beside its frame shape
// (aspect.hpp): camera preset, subject scale, camera height, placement and
// render quality. Each travels as its lower-case wire string ("wide_establishing")
// inside shot text only; none is registered with the interface.

#include <string_view>
#include <type_traits>

#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"

namespace tolvane::promptkit {

// Where the lens stands, never a distance to the subject. Declaration order
// is the order of every list that shows the values.
enum class Framing : unsigned char {
    // The whole place with the cast staged in it; the only preset that uses the camera height.
    WideEstablishing,
    // Behind and above the first cast member.
    ThirdPerson,
    // Past the unlit back of the first cast member's head and shoulder.
    OverShoulder,
    // Through the first cast member's eyes.
    Pov,
    CloseTwoShot,
    CloseSingle,
};
BOOST_DESCRIBE_ENUM(Framing, WideEstablishing, ThirdPerson, OverShoulder, Pov, CloseTwoShot,
                    CloseSingle)

constexpr auto json_enum(std::type_identity<Framing>) {
    return json::enumeration(json::Rename::Snake);
}

// How much of each character the prompt describes, which is what sets how
// large they render.
enum class Scale : unsigned char {
    // No per-character description at all.
    Speck,
    // Only the distance signature.
    Distant,
    Medium,
    Full,
    Dominant,
};
BOOST_DESCRIBE_ENUM(Scale, Speck, Distant, Medium, Full, Dominant)

constexpr auto json_enum(std::type_identity<Scale>) {
    return json::enumeration(json::Rename::Snake);
}

// The lens height of a wide establishing shot; close framings set their own.
enum class CameraHeight : unsigned char { Ground, Chest, Eye, High };
BOOST_DESCRIBE_ENUM(CameraHeight, Ground, Chest, Eye, High)

constexpr auto json_enum(std::type_identity<CameraHeight>) {
    return json::enumeration(json::Rename::Snake);
}

// Where a cast member stands; `Together` stages a pair shoulder to shoulder,
// which measured fewer spurious extra figures than separate placements.
enum class Placement : unsigned char { Left, Right, Centre, Together };
BOOST_DESCRIBE_ENUM(Placement, Left, Right, Centre, Together)

constexpr auto json_enum(std::type_identity<Placement>) {
    return json::enumeration(json::Rename::Snake);
}

// Draft to explore, final for the keeper.
enum class Quality : unsigned char { Draft, Final };
BOOST_DESCRIBE_ENUM(Quality, Draft, Final)

constexpr auto json_enum(std::type_identity<Quality>) {
    return json::enumeration(json::Rename::Snake);
}

// "Third person (behind subject)": the name messages and forms give a preset.
std::string_view framing_label(Framing framing);

// "Speck": the name messages give a scale rung.
std::string_view scale_name(Scale scale);

}  // namespace tolvane::promptkit
