#pragma once
// A character's structured payload: the identity that the prompts describe
// at each subject scale, and what still reads when the figure is a few dozen
// pixels tall. Keys are the field names; every field may be missing, a text
// that may be absent also reads null, and every other field refuses null.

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

namespace tolvane::json {
class Reader;
class Writer;
}  // namespace tolvane::json

namespace tolvane::promptkit {

// One angle of a turnaround sheet. Behind-the-subject shots need a back view,
// which cannot be invented from a front portrait.
enum class SheetAngle : unsigned char { Front, ThreeQuarter, Side, Back, FaceCloseUp };
BOOST_DESCRIBE_ENUM(SheetAngle, Front, ThreeQuarter, Side, Back, FaceCloseUp)

constexpr auto json_enum(std::type_identity<SheetAngle>) {
    return json::enumeration(json::Rename::Snake);
}

// The only four channels that read at 26 to 70 pixels: identity at distance
// is colour.
struct DistanceSignature {
    // The garment as one flat colour mass.
    std::string colour_block;
    // One high-contrast note.
    std::string accent;
    // One held object that breaks the silhouette.
    std::optional<std::string> prop;
    // One shape word.
    std::optional<std::string> silhouette;
};
BOOST_DESCRIBE_STRUCT(DistanceSignature, (), (colour_block, accent, prop, silhouette))

constexpr auto json_record(std::type_identity<DistanceSignature>) {
    return payload_record<DistanceSignature>();
}

struct Character {
    // The asset's id once the library is loaded.
    std::string id;
    std::string name;
    // Physical markers of age, never a number.
    std::string age_markers;
    std::optional<std::string> build;
    std::string hair;
    // One garment per entry: the identity anchor across a series.
    std::vector<std::string> garments;
    // One held object, with any attachment stated.
    std::optional<std::string> held_prop;
    // May be missing, never null.
    std::optional<DistanceSignature> distance_signature;
    // Empty: the default four angles.
    std::vector<SheetAngle> sheet_angles;
    // The starred rendered reference sheet, once the library is loaded.
    std::optional<std::string> ref_image;
};
BOOST_DESCRIBE_STRUCT(Character, (),
                      (id, name, age_markers, build, hair, garments, held_prop, distance_signature,
                       sheet_angles, ref_image))

constexpr auto json_record(std::type_identity<Character>) {
    return payload_record<Character>("distance_signature");
}

// The character in `text` (one JSON value), or the reader's error with its
// line and column.
std::expected<Character, JsonError> read_character(std::string_view text);

}  // namespace tolvane::promptkit

namespace tolvane::json {

template <class T>
struct Codec;

// A distance signature is present or missing: null is refused as a value of
// the wrong type ("expected struct DistanceSignature") rather than read as absent.
template <>
struct Codec<std::optional<promptkit::DistanceSignature>> {
    static void write(Writer& w, const std::optional<promptkit::DistanceSignature>& value);
    static std::optional<promptkit::DistanceSignature> read(Reader& r);
};

}  // namespace tolvane::json
