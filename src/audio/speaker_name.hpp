#pragma once
// The name of one of a project's speakers, for the callers that label audio
// with it.
//
// Errors: the project database opener's error unchanged (NotFound for a
// project without a database); DatabaseError with SQLite's message for a
// failing query, "Query returned no rows" when no speaker has the id, or a
// name that is not text. Reads only.
// Threads: any; opens its own connection.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::audio {

Result<std::string> get_speaker_name(std::string_view project_id, std::string_view speaker_id);

}  // namespace tolvane::audio
