// The JSON codec's text reader on any text: generic values (strict, and with
// JavaScript's lone surrogates replaced), the checks that build no value, and a
// record that holds every kind of member the codec reads, written back out when
// it reads.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/json/lone_surrogates.hpp"

namespace fuzzing {

using namespace tolvane;

enum class Shade { Light, DeepDark };
BOOST_DESCRIBE_ENUM(Shade, Light, DeepDark)
constexpr auto json_enum(std::type_identity<Shade>) {
    return json::enumeration(json::Rename::Snake);
}

struct Leaf {
    std::string name;
    std::optional<double> weight;
};
BOOST_DESCRIBE_STRUCT(Leaf, (), (name, weight))

struct Growing {
    std::uint8_t pct;
};
BOOST_DESCRIBE_STRUCT(Growing, (), (pct))
struct Felled {};
BOOST_DESCRIBE_STRUCT(Felled, (), ())

struct Stage : std::variant<Growing, Felled> {
    using variant::variant;
};
constexpr auto json_union(std::type_identity<Stage>) {
    return json::internal_tag("stage", json::Rename::Snake);
}

struct Event : std::variant<Growing, Felled> {
    using variant::variant;
};
constexpr auto json_union(std::type_identity<Event>) {
    return json::adjacent_tag("kind", "data");
}

struct Tree {
    bool evergreen;
    std::int8_t tiny;
    std::uint16_t rings;
    std::int64_t offset;
    std::uint64_t seed;
    float height;
    double girth;
    std::string species_name;
    std::optional<std::string> planted_by;
    std::vector<Leaf> leaves;
    std::map<std::string, std::int32_t> counts;
    Shade shade;
    Stage stage;
    std::vector<Event> history;
    nlohmann::json extra;
    int age = 7;
};
BOOST_DESCRIBE_STRUCT(Tree, (),
                      (evergreen, tiny, rings, offset, seed, height, girth, species_name,
                       planted_by, leaves, counts, shade, stage, history, extra, age))
constexpr auto json_record(std::type_identity<Tree>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("planted_by", json::Flag::Optional | json::Flag::SkipIfAbsent),
                        json::field("extra", json::Flag::Optional),
                        json::field("age", json::Flag::Default));
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = json::parse(text);
    // The check that builds no value answers as the parse does, to the position.
    const auto failure = json::parse_error(text);
    if (value ? failure.has_value() : !failure || failure->display() != value.error().display()) {
        std::abort();
    }
    // The syntax check takes all that the parse does. What it takes beside
    // is a repeated key, nesting deeper than the parse reads, or a number
    // too large for a double (the page reads it as an infinity).
    const bool is_json = json::is_json(text);
    if (value && !is_json) std::abort();
    if (!value && is_json) {
        const std::string& refusal = value.error().message;
        if (!refusal.starts_with("duplicate field") && refusal != "recursion limit exceeded" &&
            refusal != "number out of range") {
            std::abort();
        }
    }
    if (value) {
        (void)json::write_compact(*value);
        (void)json::write_pretty(*value);
        (void)json::from_value<fuzzing::Tree>(*value);
    }
    (void)json::parse_replacing_lone_surrogates(text);
    if (const auto tree = json::from_text<fuzzing::Tree>(text)) {
        (void)json::to_text(*tree);
        (void)json::to_pretty_text(*tree);
    }
    return 0;
}
