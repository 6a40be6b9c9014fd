#pragma once
// The project's style bible in its database: at most one row per project,
// the JSON of the record and the time of the last save.
//
// Threads: the caller's, with the caller's connection.

#include <optional>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {

// None without a row. A stored text that no longer reads is logged (target
// "promptkit") and counts as none. DatabaseError on a database failure.
Result<std::optional<StyleBible>> load_style_bible(sqlite::Connection& db,
                                                   std::string_view project_id);

// Inserts the row or replaces its JSON and time; the last writer wins.
// DatabaseError on a database failure.
Result<void> save_style_bible(sqlite::Connection& db, std::string_view project_id,
                              const StyleBible& style, const Clock& clock = system_clock());

}  // namespace tolvane::promptkit
