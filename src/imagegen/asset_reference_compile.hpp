#pragma once
// An asset version's compiled reference image: the turnaround sheet of a
// character, the plate of a location or the prop sheet of an item, compiled
// from the version's structured payload and the project's style bible. The
// request's reference chain is empty; the run renders it at the final tier
// without an image-to-image source.
//
// Errors, in the order they are checked: those of load_structured_asset
// (DatabaseError "Query returned no rows" for an unknown version); InvalidInput
// "this asset version has no structured data yet — fill in the Structured form
// before generating its reference image" for a blank payload; the style
// bible's load errors; InvalidInput "this project has no style bible yet — set
// one in Storyboard → Style bible before compiling a reference image"; the
// compile's own InvalidInput texts (an unreadable payload, an asset type
// without a compiler); and the prompt kit's failure as InvalidInput with its
// display text. Nothing is written.
// Threads: the connection's; the style bible is read on its store's own.

#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "promptkit_compiler/compiled.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

Result<promptkit::Compiled> compile_asset_reference_for_render(storyboard::StoryboardDb& db,
                                                               std::string_view project_id,
                                                               std::string_view asset_version_id);

}  // namespace tolvane::imagegen
