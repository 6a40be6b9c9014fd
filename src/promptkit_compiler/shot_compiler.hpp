#pragma once
// The shot compiler: one structured shot, the project's library and its
// style bible in, one linted render request out. The prompt is a list of
// short parts in a fixed order, from the look of the production through the
// place, its props and light, the staged cast and the action to the camera,
// and always ends with the deep-focus sentence. How large characters render
// is steered only by how much of each is described (the subject scale), and
// identity at distance is colour, so characters meant to read small must
// bring a reference sheet.
//
// Pure: borrows its inputs, reads nothing, keeps nothing; any thread.

#include <expected>

#include "promptkit_compiler/compiled.hpp"
#include "promptkit_compiler/error.hpp"
#include "promptkit_compiler/library_records.hpp"
#include "promptkit_compiler/shot.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {

// The request, or the first failure met in this order: the location is not
// in the library (UnknownId "location"); the beat or the terrain noun has a
// blocking finding (Lint, the blocking findings only); a cast member's
// character is not in the library (UnknownId "character"); a character at
// speck or distant scale has no reference sheet (MissingReference). An
// unknown item id is no error: the item is left out.
std::expected<Compiled, Error> compile_shot(const Shot& shot, const LibraryRecords& library,
                                            const StyleBible& style);

}  // namespace tolvane::promptkit
