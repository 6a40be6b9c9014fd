#pragma once
// The storyboard's tables in the project database as a schema script: the
// assets with their versions, sections and reference images, the shots with
// their items, stills and clips, and the tables of the earlier scene-image
// storyboard, which old databases keep. open_storyboard_db
// (storyboard_db.hpp) brings them up to date on every opening.

#include <span>

#include "project/schema.hpp"

namespace tolvane::storyboard {

// The 64 steps: 13 tables, 14 indexes, 36 added columns, one migration.
std::span<const project::SchemaStep> schema_script();

}  // namespace tolvane::storyboard
