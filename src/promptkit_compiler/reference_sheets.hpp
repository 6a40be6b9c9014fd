#pragma once
// The reference image every structured library asset gets before shots use
// it: a turnaround sheet for a character, an empty plate for a location, a
// prop sheet for an item. Each prompt opens with the style bible's words, so
// a sheet and the shots that chain it share one look. Every sheet renders at
// final settings (20 steps, guidance 3.5, no turbo) with no seed and no
// references of its own.
//
// Pure: borrows its inputs; any thread.

#include <expected>

#include "promptkit_compiler/character.hpp"
#include "promptkit_compiler/compiled.hpp"
#include "promptkit_compiler/error.hpp"
#include "promptkit_compiler/item.hpp"
#include "promptkit_compiler/location.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {

// 1536 x 1024. MissingField "name" for a blank name, then MissingField
// "garments" without any garment entry; Lint on a blocking finding of the age
// markers, garments, hair or held prop.
std::expected<Compiled, Error> compile_character_sheet(const Character& character,
                                                       const StyleBible& style);

// The final-quality size of the style's aspect. MissingField "terrain_noun"
// for a blank terrain noun; Lint on a blocking finding of any text field.
// Props past the lighting's cap are dropped with a warning.
std::expected<Compiled, Error> compile_location_plate(const Location& location,
                                                      const StyleBible& style);

// 1536 x 1024. MissingField "description" for a blank description; Lint on a
// blocking finding of it.
std::expected<Compiled, Error> compile_prop_sheet(const Item& item, const StyleBible& style);

}  // namespace tolvane::promptkit
