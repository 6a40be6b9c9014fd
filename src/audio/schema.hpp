#pragma once
// The narration's tables in the project database as a schema script: the
// speakers, the audio clips and the paragraphs' narration rows.
// open_audio_db (audio_db.hpp) brings them up to date on every opening.

#include <span>

#include "project/schema.hpp"

namespace tolvane::audio {

// The 26 steps: 3 tables, 4 indexes, 19 added columns.
std::span<const project::SchemaStep> schema_script();

}  // namespace tolvane::audio
