#pragma once
// A location's structured payload: the place written as terrain, what stands
// in it and how it is lit. Keys are the field names; every field may be
// missing, a text that may be absent also reads null, and every other field
// refuses null.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"
#include "infra/json_error.hpp"
#include "promptkit_compiler/payload_record.hpp"

namespace tolvane::promptkit {

// How much of the frame is lit; it sets the prop budget of a plate.
enum class LitFraction : unsigned char {
    Most,
    // Partly lit: the value of a payload that does not say.
    Some,
    // Mostly dark.
    Minority,
};
BOOST_DESCRIBE_ENUM(LitFraction, Most, Some, Minority)

constexpr auto json_enum(std::type_identity<LitFraction>) {
    return json::enumeration(json::Rename::Snake);
}

struct Location {
    // The asset's id once the library is loaded.
    std::string id;
    // Labels the plate; never part of its prompt.
    std::string name;
    // The place itself as terrain, never as a bounded object.
    std::string terrain_noun;
    // Named structures, which carry most of the sense of place.
    std::vector<std::string> architecture;
    std::vector<std::string> props;
    LitFraction lit_fraction = LitFraction::Some;
    // Empty: the style bible's light logic stands in.
    std::string light;
    // Empty: the style bible's palette stands in.
    std::string palette;
    // A counted, diminishing depth series.
    std::optional<std::string> recession;
    // A dark unlit near mass at one side edge of the frame.
    std::optional<std::string> repoussoir;
    // The starred rendered plate, once the library is loaded.
    std::optional<std::string> plate_image;
    // Indoors; figures come out taller.
    bool interior = false;
};
BOOST_DESCRIBE_STRUCT(Location, (),
                      (id, name, terrain_noun, architecture, props, lit_fraction, light, palette,
                       recession, repoussoir, plate_image, interior))

constexpr auto json_record(std::type_identity<Location>) {
    return payload_record<Location>();
}

// The location in `text` (one JSON value), or the reader's error with its
// line and column.
std::expected<Location, JsonError> read_location(std::string_view text);

}  // namespace tolvane::promptkit
