#pragma once
// A storyboard shot's compiled-mode flag and structured shot. The two are
// independent: switching the mode never clears the payload, so compiled,
// freeform, compiled again brings the earlier structured shot back.
//
// Threads: the caller's, with the caller's connection.

#include <optional>
#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

struct ShotPayload {
    // The shot is authored in compiled mode.
    bool mode = false;
    // The shot's JSON; empty when never authored.
    std::string shot_json;
};

// DatabaseError "Query returned no rows" for an unknown shot.
Result<ShotPayload> read_shot_promptkit_payload(StoryboardDb& db, std::string_view shot_id);

// Writes what is given, in one transaction with one time: the mode, then the
// shot text exactly as passed (it is read later, when compiled). Nothing
// given: nothing is touched. InvalidInput "this shot no longer exists —
// reopen the storyboard and try again" when the shot is not the project's,
// and then nothing is stored; DatabaseError on a database failure.
Result<void> write_shot_promptkit_payload(StoryboardDb& db, std::string_view project_id,
                                          std::string_view shot_id, std::optional<bool> mode,
                                          const std::optional<std::string>& shot_json,
                                          const Clock& clock = system_clock());

}  // namespace tolvane::storyboard
