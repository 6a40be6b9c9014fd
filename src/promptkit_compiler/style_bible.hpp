#pragma once
// A project's style bible: the few strings emitted byte for byte into every
// sheet, plate and shot prompt, which is what keeps a storyboard looking like
// one production. Keys are the field names; `line` is always written (null
// when absent) and may be missing from input.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "promptkit_compiler/aspect.hpp"

namespace tolvane::promptkit {

struct StyleBible {
    // The substrate and the mark-making, never rendering quality.
    std::string medium;
    // Named hue families, each bound to an object, never to a region of the frame.
    std::string palette;
    // The light source, where it falls off and what stays dark, bound to objects.
    std::string light_logic;
    // The line or contour treatment, when the medium has one.
    std::optional<std::string> line;
    // The default frame shape; a shot may override it.
    Aspect aspect = Aspect::Cinema;
};
BOOST_DESCRIBE_STRUCT(StyleBible, (), (medium, palette, light_logic, line, aspect))

constexpr std::string_view ipc_documentation(std::type_identity<StyleBible>) {
    return " The project's look, set once and emitted identically into every character sheet,\n"
           " location plate and shot prompt: drift comes from describing the same look again in\n"
           " fresh words. Name substrate and mark-making, hue families and light bound to\n"
           " objects; quality adjectives and film-object nouns retrieve nothing.";
}

}  // namespace tolvane::promptkit
