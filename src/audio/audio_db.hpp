#pragma once
// The narration's connection to the project database. Every operation on the
// speakers, audio clips and paragraph rows takes one, and only its opening
// makes one, so that their tables are up to date before any statement on
// them runs.

#include <string_view>

#include "audio/schema.hpp"
#include "project/store_connection.hpp"

namespace tolvane::audio {

using AudioDb = project::StoreConnection<&schema_script>;

// Errors: those of project::open_project_db.
inline Result<AudioDb> open_audio_db(std::string_view project_id) {
    return AudioDb::open(project_id);
}

}  // namespace tolvane::audio
